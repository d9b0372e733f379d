#pragma once
// The records of the fixture site, as the tests expect to find them.

#include <string>

namespace Perioscan::Test {

// "标题<serial>" of the site's record with that serial.
inline std::string SiteTitle(int serial)
{
    return "标题" + std::to_string(serial);
}

} // namespace Perioscan::Test
