#pragma once
// The multipart/form-data body of an upload, built byte for byte: each
// field in key order, then each file in list order, then the closing
// boundary. The receiving service parses exactly this layout, boundary
// text included, so it cannot change.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr char kMultipartBoundary[] = "VEZ-MULTIPARTS-FORM-DATA-BOUNDARY";

struct MultipartBody {
  std::string bytes;
  // The first file that could not be read; empty when all were.
  std::string unreadableFile;
};

// Fields are sent in the map's (key) order. Files are read whole; the part
// names the file by its plain name (after the last "/" or "\").
MultipartBody BuildMultipartBody(const std::map<std::string, std::string>& fields,
                                 const std::vector<std::string>& files);
