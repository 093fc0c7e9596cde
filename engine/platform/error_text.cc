/*
 * Gives EngineError values an error category of their own, so they travel in std::error_code
 * beside system reasons.
 */
#include "engine/platform/error_text.h"

namespace nolvar {
namespace {

class EngineCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "nolvar"; }
  std::string message(int value) const override {
    switch (static_cast<EngineError>(value)) {
      case EngineError::kNotRegularFile:
        return "通常のファイルではありません(デバイス・FIFO・ソケットは置き換えません)";
    }
    return "不明なエラー";
  }
};

}  // namespace

std::error_code make_error_code(EngineError e) {
  // One static instance, since error_code compares categories by address.
  static const EngineCategory category;
  return {static_cast<int>(e), category};
}

}  // namespace nolvar
