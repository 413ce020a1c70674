// The syntax checks that every e-mail field of the program uses: one
// address, and a list of addresses separated by commas. They check the
// shape of an address only; whether it reaches anyone is the mail server's
// business.
#pragma once

// A character allowed in the local part of an address (before the '@'): a
// letter, a digit, '.', one of ! # $ % & ' * + - / = ? ^ _ { | } ~ or the
// grave accent.
bool IsEmailLocalChar(char c);
// One address: at most 320 characters; a local part of 1 to 64 allowed
// characters, not beginning or ending with '.' and without ".."; then one
// '@' and a domain of 1 to 255 letters, digits, '-' and '.', beginning and
// ending with a letter or digit, holding a '.' and no "..".
bool IsValidEmailAddress(const char* text);
// Addresses separated by a comma, each followed by blanks at most: "a@x.com,
// b@y.com" and "a@x.com, b@y.com" are valid; addresses separated by blanks
// only, blanks or a comma after the last, and an empty text are not.
bool ValidateAddressList(const char* text);
