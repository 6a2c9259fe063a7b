#pragma once

#include <string>
#include <string_view>

namespace tapwell {

// A value of the settings file is one line. A line break that reaches a value
// (pasted into a field or a dialog) is turned into something the file can hold
// at the moment the program takes the value. "\r\n" counts as one line break,
// as do a lone "\r" and a lone "\n".

// For text that is typed: each line break becomes the key notation's Enter,
// "{ENTER}", which types the same as the line break did.
std::string LineBreaksAsEnter(std::string_view text);

// For everything else (notes, numbers, names): each line break becomes a space.
std::string LineBreaksAsSpaces(std::string_view text);

bool HasLineBreak(std::string_view text);

}  // namespace tapwell
