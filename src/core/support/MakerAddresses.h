#pragma once

#include <string_view>

namespace tapwell {

// Where error reports go unless a setting names another mailbox.
inline constexpr std::string_view kDefaultSupportAddress = "support@tapwell.example";

}  // namespace tapwell
