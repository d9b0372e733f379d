#pragma once
// Addresses of the online services. Each feature reads its address from the
// key of its own in "folivexcfg.ini" [Quillet] beside the program; some have
// a built-in address for a missing or empty key:
//   FolivexFileList, FolivexFileDelete, FolivexBackupAdd  backups (none built in)
//   Jour_AllBranch, Jour_Detail, Jour_LiContent           journal pages (none)
//   SearchResource, SearchDigest, SearchUrl, SearchGoogle web search links
//   VedioTutorial, Software, NetForum                     help and forum pages
//   AppealLogin, AppealCommit, AppealCancel, AppealRefresh, AppealBackup,
//   AppealDetail, Buy, ReCharge                           full-text requests
//   TranslateUrl                                          web translation (none)
//   PerioscanSite                                         the periodical site
//   CnkiSite                                              the CNKI site of the
//                                                         free full-text download
// The built-in addresses lie below one service base set at build time
// (FOLIVEX_SERVICE_BASE); the installation's file names the real hosts.

#include <string>
#include <string_view>

// The file's value for the key, else the built-in address, else empty (the
// request of a feature without a built-in address then fails).
std::string GetServiceAddress(std::string_view key);

// The built-in address for the key; empty for a key without one.
std::string GetBuiltInServiceAddress(std::string_view key);

// The service base itself (no trailing "/"), for the maker's home page.
std::string GetServiceBase();
