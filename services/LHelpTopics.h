// Help topics and the support links: every window names a help topic word,
// and its Help button opens that topic. The program carries a short page of
// its own for every topic word (share/pursewell/help/<word>.html), opened in
// the desktop's browser, so help works without a network; the maker's
// online help page is used only for a word without a page and only when the
// online help host is configured (https).
//
// Not here: the Help menu's items themselves (the main-window shell builds
// them; the main window's commands, app/shell/LProductCommands.h, call
// these by name).
#pragma once

#include "foundation/LString.h"

// The size of an address buffer of this file.
constexpr size_t kHelpURLSize = 8193;

// True when the topic word is one the program may name: 1 to 64 letters,
// digits, '-' or '_'.
bool IsValidHelpTopic(const char* topic);
// Counts the opening in Software/HelpOpens and opens the topic's address;
// false when there is none (an invalid word, no page and no help host) or
// the browser could not be started, which a service message then says
// (naming the page that is missing).
bool OpenHelpTopic(const char* topic);
// "file://<help folder>/<topic>.html" when that page is installed, else the
// online address; empty when neither exists. out holds kHelpURLSize bytes.
void MakeHelpURL(char* out, const char* topic);
// "https://<help host>/help/en/pursewell/mac/<topic>.html" with the product
// query, the usage figures and "&days=%d&runs=%d"; empty when the help host
// is not configured or the word is invalid. out holds kHelpURLSize bytes.
void MakeOnlineHelpURL(char* out, const char* topic);
// The status-update page of the social network with the share message and
// the page address; empty when that host is not configured.
void MakeShareURL(LString& out, const char* pageAddress);
// Opens MakeShareURL's address; false when there is none.
bool ShareByTweet(const char* pageAddress);
// The maker's knowledge-base article when the company host is configured;
// else the installed page "kb<article>.html" as a file address; else empty.
void MakeKnowledgeBaseOrLocalURL(char out[kShortTextSize], int article);
// The newsletter sign-up page of the product web host with the referral
// data; false when that host is not configured.
bool OpenNewsletterPage();
