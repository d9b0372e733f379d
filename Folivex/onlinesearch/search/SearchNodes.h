#pragma once
// The fixed nodes of the search tree (SearchNodeCode is each node's item
// data), in tree order, and what a click on a node records.

#include <array>

namespace SearchNodes {

struct Node {
  const char* text;
  int parentCode;  // -1 for the top-level node
  int code;
  int image;
};

inline constexpr int kRoot = 0;
inline constexpr int kOnline = 2;
inline constexpr int kBrowser = 30;
inline constexpr int kBrowserPubMed = 31;
inline constexpr int kAutoUpdate = 50;
// Codes from here on belong to the auto-update tasks.
inline constexpr int kFirstTaskCode = 50;

// Tree order; a parent comes before its children.
inline constexpr std::array<Node, 16> kFixedNodes = {{
    {"检索文件夹", -1, 0, 0},
    {"在线检索", 0, 2, 0},
    {"PubMed", 2, 3, 6},
    {"CNKI", 2, 4, 7},
    {"万方数据", 2, 5, 8},
    {"Perioscan检索", 2, 6, 9},
    {"谷歌学术", 2, 7, 12},
    {"浏览器检索", 0, 30, 0},
    {"PubMed", 30, 31, 10},
    {"CNKI", 30, 32, 11},
    {"谷歌学术", 30, 33, 12},
    {"Web of Science", 30, 34, 13},
    {"文献自动更新", 0, 50, 0},
    {"PubMed自动更新", 50, 51, 2},
    {"CNKI自动更新", 50, 52, 2},
    {"万方自动更新", 50, 54, 2},
}};

// The usage key a click on the node records; null for none.
const char* UsageKeyOf(int code);

}  // namespace SearchNodes
