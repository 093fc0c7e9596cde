#include "engine/format/table_writer.h"

#include "engine/format/numbers.h"

namespace nolvar {

void MakeOutpFile(TableFile& fn, std::int32_t datacounter, const FreqTable& freq,
                  const Date1& date1, const Data& data) {
  thread_local std::string s;  // reused: one row per measurement file
  s.clear();
  if (datacounter == 0) {
    s += "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec";
    for (int i = 0; i < kFreqSlots; ++i) {
      s += ',';
      if (freq[i] >= 0) s += std::to_string(freq[i]);
    }
    s += "\r\n";
  }
  for (const std::string& field : date1) {
    s += field;
    s += ',';
  }
  // Slots often repeat a frequency, and so its value: equal values have
  // equal texts, which are copied rather than formatted again.
  std::size_t previous_begin = 0, previous_length = 0;  // the last value's text
  for (int i = 0; i < kFreqSlots; ++i) {
    if (data[i] < kBlankBelow) {
      s += ' ';
    } else {
      const std::size_t begin = s.size();
      if (i > 0 && data[i] == data[i - 1]) {
        s.append(s, previous_begin, previous_length);
      } else {
        AppendValue(s, data[i]);
      }
      previous_begin = begin;
      previous_length = s.size() - begin;
    }
    s += i < kFreqSlots - 1 ? "," : "\r\n";
  }
  fn.Write(s);
}

}  // namespace nolvar
