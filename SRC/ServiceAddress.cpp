/*
 * Looks up a service address by key, first in the ini file and then in a table of paths that are
 * appended to the service base. GetServiceAddress reads the file anew on each call, so an edited
 * file takes effect without a restart.
 */
#include "SRC/ServiceAddress.h"

#include "SRC/IniFile.h"

#ifndef FOLIVEX_SERVICE_BASE
// No trailing slash here, because the paths in the table bring their own.
#define FOLIVEX_SERVICE_BASE "http://127.0.0.1"
#endif

namespace {

struct BuiltIn {
  std::string_view key;
  std::string_view path;  // below the service base
};

constexpr BuiltIn kBuiltIns[] = {
    {"SearchResource", "/res/res_search.do?searchBean.keyword="},
    {"SearchDigest", "/jour/jour_search.do?keyword="},
    {"SearchUrl", "/"},
    {"SearchGoogle", "/scholar?q="},
    {"VedioTutorial", "/V3.html"},
    {"Software", "/"},
    {"NetForum", "/bbs/forum.jspa?forumID=57"},
    {"AppealLogin", "/thesis/thesis_relation.do?"},
    {"AppealCommit", "/thesis/thesis_commit.do"},
    {"AppealCancel", "/thesis/thesis_del.do?"},
    {"AppealRefresh", "/thesis/thesis_list.do?"},
    {"AppealBackup", "/thesis/thesis_get_back.do?"},
    {"AppealDetail", "/appeal/jsp/appeal_detail.do?"},
    {"Buy", "/support/order.html"},
    {"ReCharge", "/usercenter/user_account_fill.jsp"},
    {"PerioscanSite", ""},
    {"CnkiSite", "/cnki"},
};

}  // namespace

std::string GetBuiltInServiceAddress(std::string_view key) {
  // A key with an empty path, such as PerioscanSite, yields the base itself; only an unknown key
  // yields an empty string.
  for (const BuiltIn& b : kBuiltIns)
    if (b.key == key) return std::string(FOLIVEX_SERVICE_BASE) + std::string(b.path);
  return std::string();
}

std::string GetServiceBase() { return FOLIVEX_SERVICE_BASE; }

std::string GetServiceAddress(std::string_view key) {
  CIniFile file("folivexcfg.ini", false, "Quillet");
  std::string address;
  if (file.ReadString(file.GetDefaultSection(), key, address) == 0) return GetBuiltInServiceAddress(key);
  return address;
}
