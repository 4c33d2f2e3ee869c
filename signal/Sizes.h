// The fixed sizes of Tavrel's data: the block, the data area, library records and files.
// Everything that counts bytes, cells or records takes its numbers from here.
#pragma once

#include <cstddef>

namespace tavrel {

inline constexpr std::size_t kBlockSize = 256; // bytes in one encoded code
inline constexpr std::size_t kGridSide = 16;   // the data area is 16 by 16 cells
inline constexpr std::size_t kCellCount = kGridSide * kGridSide;
inline constexpr std::size_t kRecordSize = 256;   // bytes in one library record
inline constexpr std::size_t kRecordCount = 1024; // records in a library file
inline constexpr std::size_t kLibraryFileSize = kRecordSize * kRecordCount; // 262,144
inline constexpr std::size_t kNameOffset = 224;  // where a record's name field starts
inline constexpr std::size_t kNameMaxChars = 31; // a name keeps room for its zero byte
inline constexpr std::size_t kMaxWords = 1000;   // words kept from one text

// Element bytes after the carrier byte: all of a block (the data area), or up to the name field
// (a library record).
inline constexpr std::size_t kDataAreaElements = kBlockSize - 1; // 255
inline constexpr std::size_t kRecordElements = kNameOffset - 1;  // 223

static_assert(kCellCount == kBlockSize);
static_assert(kNameOffset + kNameMaxChars + 1 == kRecordSize);

} // namespace tavrel
