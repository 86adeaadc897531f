// The records of an area's header file (hdr\fdbN.hdr): 194 bytes per file,
// decoded whole for a tag, or read field by field by the readers that go
// over thousands of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace elebbs {

// Where a header record keeps its fields; bytes 178..193 are not read.
namespace hdrrec {
constexpr size_t Name = 0, Size = 13, CRC32 = 17, Uploader = 21, UploadDate = 57, FileDate = 61,
                 LastDL = 65, TimesDL = 69, Attrib = 71, Password = 72, Keywords = 88, Cost = 168,
                 LongDescPtr = 170, LfnPtr = 174;
}  // namespace hdrrec

constexpr size_t kFilesHdrSize = 194;

// A header record decoded whole.
struct FilesHdr {
  std::string Name;
  std::array<char, 13> NameRaw{};
  uint32_t Size = 0;
  uint32_t CRC32 = 0;
  std::string Uploader;
  uint32_t UploadDate = 0;
  uint32_t FileDate = 0;
  uint32_t LastDL = 0;
  uint16_t TimesDL = 0;
  uint8_t Attrib = 0;
  std::string Password;
  std::array<std::string, 5> Keywords;
  uint16_t Cost = 0;
  int32_t LongDescPtr = 0;
  int32_t LfnPtr = 0;
  uint16_t RecordNum = 0;  // position in the header file from 1; not stored

  bool Comment() const { return NameRaw[0] == 0; }
  bool Deleted() const { return (Attrib & 0x01) != 0; }
  bool Unlisted() const { return (Attrib & 0x02) != 0; }
  bool NotAvail() const { return (Attrib & 0x08) != 0; }
  bool Missing() const { return (Attrib & 0x20) != 0; }
};

// The numbers of a header record that a listed file shows and carries.
struct EntryHdr {
  uint32_t Size = 0;
  uint32_t FileDate = 0;
  uint32_t UploadDate = 0;
  uint32_t LastDL = 0;
  uint16_t TimesDL = 0;
  uint16_t Cost = 0;
  uint16_t RecordNum = 0;  // position in the header file from 1
  uint8_t Attrib = 0;

  bool Deleted() const { return (Attrib & 0x01) != 0; }
  bool Unlisted() const { return (Attrib & 0x02) != 0; }
  bool NotAvail() const { return (Attrib & 0x08) != 0; }
  bool Missing() const { return (Attrib & 0x20) != 0; }
};

// A record shorter than kFilesHdrSize decodes as an empty header.
FilesHdr parseFilesHdr(std::string_view rec, uint16_t recordNum);
// The numbers of a record of kFilesHdrSize bytes.
EntryHdr parseEntryHdr(std::string_view rec, uint16_t recordNum);
// Comments (an empty name), deleted and unlisted records are not listed;
// the test reads the raw bytes, so skipped records cost no decoding.
bool Listable(std::string_view rec);

}  // namespace elebbs
