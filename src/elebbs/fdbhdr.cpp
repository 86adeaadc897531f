/*
 * Decodes one fixed-layout header record, whole or just its numbers, and tells from two raw bytes
 * whether it is worth decoding.
 */
#include "elebbs/fdbhdr.h"

#include "elebbs/codec.h"

namespace elebbs {

FilesHdr parseFilesHdr(std::string_view rec, uint16_t recordNum) {
  namespace o = hdrrec;
  FilesHdr h;
  // RecordNum stays 0 here as well, while real positions count from 1.
  if (rec.size() < kFilesHdrSize) return h;
  auto text = [&](std::string& out, size_t off, size_t cap) {
    // The extra byte is the length prefix: Uploader, with cap 35, fills bytes 21 to 56, and
    // UploadDate follows at 57.
    assignPascal(out, rec.substr(off, cap + 1));
  };
  for (size_t k = 0; k < h.NameRaw.size(); ++k) h.NameRaw[k] = rec[o::Name + k];
  text(h.Name, o::Name, 12);
  h.Size = u32(rec, o::Size);
  h.CRC32 = u32(rec, o::CRC32);
  text(h.Uploader, o::Uploader, 35);
  h.UploadDate = u32(rec, o::UploadDate);
  h.FileDate = u32(rec, o::FileDate);
  h.LastDL = u32(rec, o::LastDL);
  h.TimesDL = u16(rec, o::TimesDL);
  h.Attrib = static_cast<uint8_t>(rec[o::Attrib]);
  text(h.Password, o::Password, 15);
  for (size_t k = 0; k < h.Keywords.size(); ++k) text(h.Keywords[k], o::Keywords + 16 * k, 15);
  h.Cost = u16(rec, o::Cost);
  h.LongDescPtr = i32(rec, o::LongDescPtr);
  h.LfnPtr = i32(rec, o::LfnPtr);
  h.RecordNum = recordNum;
  return h;
}

// The length is not checked here, so the caller must pass a full record.
EntryHdr parseEntryHdr(std::string_view rec, uint16_t recordNum) {
  EntryHdr h;
  h.Size = u32(rec, hdrrec::Size);
  h.FileDate = u32(rec, hdrrec::FileDate);
  h.UploadDate = u32(rec, hdrrec::UploadDate);
  h.LastDL = u32(rec, hdrrec::LastDL);
  h.TimesDL = u16(rec, hdrrec::TimesDL);
  h.Cost = u16(rec, hdrrec::Cost);
  h.RecordNum = recordNum;
  h.Attrib = static_cast<uint8_t>(rec[hdrrec::Attrib]);
  return h;
}

bool Listable(std::string_view rec) {
  // Byte 0 is the name's length. Mask 0x03 joins the deleted and unlisted bits, so an Attrib of
  // 0x08 or 0x20 still passes.
  return rec[hdrrec::Name] != 0 && (static_cast<unsigned char>(rec[hdrrec::Attrib]) & 0x03) == 0;
}

}  // namespace elebbs
