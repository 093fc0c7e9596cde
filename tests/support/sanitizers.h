// Whether the tests run under AddressSanitizer, which maps memory of its own
// and ends the process when memory runs out (its operator new never throws
// std::bad_alloc): a test that caps the address space skips that part there.
#pragma once

namespace nolvar::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace nolvar::testing
