// The desktop's mail program. xdg-email opens a new message in the user's
// mail program with the recipients, subject, body and attachments filled
// in; it cannot send it: the user sends it from there. Internet mail
// settings of the system, which some desktops kept for every program, do
// not exist here.
#pragma once

#include <string>
#include <vector>

// The program that opens a new message, looked up on PATH.
constexpr const char* kPlatformMailComposer = "xdg-email";

// The argument vector of the composer for a new message (UTF-8 texts). Every
// value follows its option, so a value that starts with '-' stays a value;
// an empty subject or body is left out.
std::vector<std::string> PlatformMailComposerArguments(const std::vector<std::string>& recipients,
                                                       const std::string& subject, const std::string& body,
                                                       const std::vector<std::string>& attachments);

// Opens the desktop's Internet mail settings for reading. The desktop holds
// no mail settings for programs to read: always false.
bool OpenInternetConfig();
