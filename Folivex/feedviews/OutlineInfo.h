#pragma once
// One outline of an OPML file as the import dialog lists it and the feed
// tree adds it.

#include <cstdint>
#include <string>

struct OutlineInfo {
    int IsGroup = 0;
    std::string Type;
    std::string Title;
    std::string XmlUrl;
    std::string HtmlUrl;
    std::string Description;
    std::int32_t IntervalTime = 0;
    std::int32_t ItemMax = 0;
};
