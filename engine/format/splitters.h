// The comma splitters of measurement and parameter files. Positions and
// lengths count in signed 16 bits, so a line or a comma beyond byte 32767
// fails a split.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace nolvar {

// The last position, counted from 1, that a split may reach.
inline constexpr std::size_t kSplitLimit = 32767;

// Splits `strl` at every comma into item[0], item[1], ...; CR and LF bytes
// are dropped; slots beyond the last field keep their values. Returns the
// number of fields. When `strl` is longer than 32767 bytes, or has more
// fields than `item` has slots, the split stops, item[0] and item[1] become
// empty (fields stored so far stay) and the result is 2.
// REQUIRES: item.size() >= 2.
int Get_Items(std::string_view strl, std::span<std::string> item);

// Stores the first field of `strl` into item[0] and the second into item[1]
// (empty when no further comma ends it); both stay empty when the line has
// no comma or starts with one. CR and LF are kept. Returns false when a
// comma it needs stands beyond position 32767 (item[1] then stays empty, and
// item[0] too when it is the first comma); this ends the calling reader.
// REQUIRES: item.size() >= 2.
bool Get_Items2(std::string_view strl, std::span<std::string> item);

// The core of Get_Items2 on views: `first` and `second` view the fields of
// `line`. `commas_beyond` tells that `line` is only the head of a longer
// line whose dropped part holds a comma. Returns false as Get_Items2 does.
bool SplitFirstTwo(std::string_view line, bool commas_beyond, std::string_view& first,
                   std::string_view& second);

}  // namespace nolvar
