// Whether this program is built with a sanitizer (AddressSanitizer or
// ThreadSanitizer), whose checks make each test many times slower: such
// builds run a chosen share of the widest tables.
#ifndef VOG_TESTS_SUPPORT_SANITIZEDBUILD_H
#define VOG_TESTS_SUPPORT_SANITIZEDBUILD_H

namespace vogtest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

}  // namespace vogtest

#endif
