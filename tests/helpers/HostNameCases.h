/*
 * Builds a table of host names, some with a port, each paired with whether it must be accepted,
 * with cases on both sides of the length and port limits.
 */
#pragma once

#include <string>
#include <vector>

namespace tapwell::test {

// Host names with the answer of the one host-name rule; Tapwell's maker
// settings and tapcheck's download host are both tested against this table.
struct HostNameCase {
    std::string text;
    bool accepted;
};

// Ports 1 and 65535 pass while 0 and 65536 fail. The last name is split in two literals because
// the "c" after \xbc would otherwise be read as another hex digit.
inline std::vector<HostNameCase> HostNameCases() {
    const std::string label63(63, 'a');
    // Three labels of 63, three dots and 61 more make 189 + 3 + 61 = 253. One more "b" makes 254
    // while its label has only 62, so that case fails on total length alone.
    std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');  // 253
    return {
        {"localhost", true},
        {"maker.example", true},
        {"Mirror-2.example.org", true},
        {"a-b.c", true},
        {"1.2.3.4", true},
        {"xn--bcher-kva.example", true},
        {label63 + ".example", true},
        {longest, true},
        {"maker.example:1", true},
        {"maker.example:80", true},
        {"maker.example:65535", true},
        {"", false},
        {"a..b", false},
        {".a", false},
        {"a.", false},
        {"a-.b", false},
        {"-a.b", false},
        {"a.-b", false},
        {"a.b-", false},
        {std::string(64, 'a') + ".example", false},
        {longest + "b", false},
        {"maker.example:", false},
        {"maker.example:0", false},
        {"maker.example:65536", false},
        {"maker.example:99999", false},
        {"maker.example:123456", false},
        {"maker.example:80a", false},
        {"maker.example:+80", false},
        {"maker.example:80:80", false},
        {":80", false},
        {"maker_example", false},
        {"mak er.example", false},
        {"maker.example/path", false},
        {"user@maker.example", false},
        {"http://maker.example", false},
        {"maker.example\n", false},
        {"b\xc3\xbc"
         "cher.example",
         false},
    };
}

}  // namespace tapwell::test
