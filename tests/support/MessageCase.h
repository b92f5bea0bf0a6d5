#pragma once

#include "common/ErrorInfo.h"

#include <ostream>
#include <string>
#include <vector>

namespace quorvane::test
{
using Messages = std::vector<std::string>;

// The messages of a read, as plain strings so that a failing comparison prints them whole.
inline Messages messagesOf (const ErrorInfo& errors)
{
    Messages result;
    for (auto& message : errors.messages)
        result.push_back (message.toStdString());
    return result;
}

// One row of a table of documents and the exact messages reading each one gives.
struct MessageCase
{
    const char* label;
    std::string document;
    Messages expected;
};

// Names the row in test output instead of dumping its bytes.
inline void PrintTo (const MessageCase& c, std::ostream* os) { *os << c.label; }
}  // namespace quorvane::test
