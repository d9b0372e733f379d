#pragma once
// The database password ("PWD") is kept as a salted, slow hash, never as the
// text itself:
//
//   pbkdf2-sha256$<iterations>$<salt, hex>$<PBKDF2-HMAC-SHA256 of the text, hex>
//
// The scheme prefix tells a hash from the clear text that older versions
// stored; such a value still opens the database once and is then replaced by
// its hash (the caller writes HashPassword's text after a right check). An
// empty stored value means the database has no password.

#include <string>
#include <string_view>

namespace FolIO {

// The stored form of a password: a fresh random salt each time, so two
// hashes of one text differ. The empty text (no password) stays empty.
std::string HashPassword(std::string_view clear);

// Whether `given` is the password that `stored` keeps. Without a password
// only the empty text is right. A clear-text value of an older version is
// compared as it stands; a value that carries the scheme but is damaged
// matches nothing. The comparison takes the same time wherever the texts
// differ.
bool CheckPassword(std::string_view stored, std::string_view given);

// True for a value in the hash form; false for a clear-text value of an
// older version and for the empty value.
bool IsPasswordHash(std::string_view stored);

} // namespace FolIO
