// Telnet's escaping of data on the caller's socket. Byte 255 is telnet's
// IAC, the start of a command: a CP437 0xFF (a no-break space in a
// description, say) sent as it is would make the caller's client swallow
// it and the byte after it. The host doubles every 255 in what it sends
// over telnet, and a door writing to the raw socket must do the same.
// Where the host runs under a telnet daemon, the daemon does it, and the
// console has no telnet at all: only the socket stream escapes.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace comm {

// Sends all of data with every 255 doubled through send, which sends all
// of what it is given or fails with the count it did send. On failure
// *written (when given) is the count of data's bytes that reached the
// wire; a 255 whose first half went out counts as sent, and owed is then
// set so that the next call sends its second half first. No byte is lost
// or sent twice however a send stops part-way.
base::Status WriteTelnet(std::string_view data, size_t* written, bool& owed,
                   const std::function<base::Status(std::string_view, size_t*)>& send);

}  // namespace comm
