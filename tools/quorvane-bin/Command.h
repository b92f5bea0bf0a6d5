#pragma once

#include "common/ErrorInfo.h"

#include <juce_core/juce_core.h>

#include <CLI/CLI.hpp>

#include <iostream>

// One command of quorvane-bin. Every command is defined in its own <Name>Command.cpp as
// `const Command <name>Command` and listed once in main.cpp.
struct Command
{
    const char* name;
    const char* arguments;  // usage after the command's name
    const char* summary;    // one line for --help
    const char* details;    // further lines of the command's own --help; may be empty
    int (*run) (const juce::StringArray& arguments);
};

namespace ExitStatus
{
constexpr int success = 0;
constexpr int problems = 1;  // the bin or folder has problems, or the output could not be written
constexpr int wrongUsage = 2;
}  // namespace ExitStatus

// Prints every collected message on its own line, exactly as collected, to standard error.
inline void printMessages (const ErrorInfo& errors)
{
    for (auto& message : errors.messages)
        std::cerr << message << "\n";
}

// Prints the usage of a command to standard error and returns the wrong-usage status.
inline int usageError (const Command& command, const juce::String& problem)
{
    std::cerr << "quorvane-bin " << command.name << ": " << problem << "\n"
              << "usage: quorvane-bin " << command.name << " " << command.arguments << "\n";
    return ExitStatus::wrongUsage;
}

// Parses a command's arguments through app, whose options and positionals the command has declared:
// `--opt value` and `--opt=value`, a single-value option given twice is refused. False, after printing
// the problem and the command's usage, when the command must not run.
inline bool parseArguments (const Command& command, CLI::App& app, const juce::StringArray& arguments)
{
    std::vector<std::string> reversed;  // CLI11 takes the arguments last first
    for (int i = arguments.size(); --i >= 0;)
        reversed.push_back (arguments[i].toStdString());
    app.set_help_flag();  // main() answers --help from the command's own description
    try
    {
        app.parse (reversed);
        return true;
    }
    catch (const CLI::ParseError& error)
    {
        usageError (command, error.what());
        return false;
    }
}

// A path given on the command line, relative to the working folder.
inline juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}
