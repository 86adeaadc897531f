#!/bin/sh
echo smoke: todo
