#include "Folivex/services/appeal/AppealInput.h"

#include <charconv>

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/services/appeal/AppealRequest.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "SRC/IniFile.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"

namespace {

constexpr AppealSourceInfo kSources[] = {
    {"{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}", "Cnki", "CNKI检索"},
    {"{B875E263-B966-4ce1-AA8F-1BF17DDF898D}", "万方", "万方数据"},
    {"{B875E263-B966-4ce1-AA8F-1BF17DDF898E}", "Perioscan", "Perioscan检索"},
    {"{1B1599E9-53A9-49fa-923A-090C190123F1}", "Pubmed", "PubMed检索"},
};

std::string ReadHost(const CIniFile& file, std::string_view key, std::string builtIn) {
  std::string host;
  return file.ReadString(file.GetDefaultSection(), key, host) > 0 ? host : builtIn;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool AllInputDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The minimum of the full text's language, as the messages name it.
std::optional<std::string> ScoreRefusal(bool english, const std::string& text) {
  if (text.empty()) return "请输入分值，中文不能低于20分，英文不能低于50分！";
  const std::optional<int> score = ParseAppealScore(text);
  if (english && (!score || *score < kMinEnglishAppealScore)) return "请修改分值，英文不能低于50分！";
  if (!score || *score < kMinChineseAppealScore) return "请修改分值，中文不能低于20分！";
  return std::nullopt;
}

// The text the failing engine or plug-in left; empty when it left none.
std::string FailureText() {
  const std::optional<ErrorInfo> info = TakeErrorInfo();
  return info ? info->description : std::string();
}

}  // namespace

const AppealSourceInfo& InfoOfAppealSource(AppealSource source) { return kSources[static_cast<int>(source)]; }

AppealSiteHosts AppealSiteHosts::Read() {
  const CIniFile file("folivexcfg.ini", false, "Quillet");
  CParseURL periodical;
  periodical.Parse(GetServiceAddress("PerioscanSite"));
  return {ReadHost(file, "CnkiHost", "kns.cnki.net"), ReadHost(file, "WanfangHost", "d.wanfangdata.com.cn"),
          ReadHost(file, "PerioscanHost", periodical.GetServer())};
}

std::optional<AppealSource> SiteOfAppealLink(std::string_view link, const AppealSiteHosts& hosts) {
  CParseURL url;
  if (link.size() > kMaxAppealLinkLength || !url.Parse(std::string(link)) || !url.IsWebService()) return std::nullopt;
  if (!url.GetUserName().empty() || !url.GetPassword().empty()) return std::nullopt;
  // The port is the site's business: a test or mirror site runs on any.
  if (url.GetServer().empty()) return std::nullopt;
  if (url.GetServer() == hosts.cnki) return AppealSource::Cnki;
  if (url.GetServer() == hosts.wanfang) return AppealSource::Wanfang;
  if (url.GetServer() == hosts.perioscan) return AppealSource::Perioscan;
  return std::nullopt;
}

std::variant<AppealFastEntries, AppealInputError> CheckAppealFastRows(
    bool english, const std::array<AppealFastRow, kAppealFastRows>& rows) {
  AppealFastEntries entries;
  long long total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AppealFastRow& row = rows[i];
    if (row.entry.empty()) continue;
    if (english && (!AllInputDigits(row.entry) || row.entry.size() > kMaxPubMedIdLength))
      return AppealInputError{i, true, "请输入正确的PMID，PMID是不超过12位的数字！"};
    if (!english && CharacterCount(row.entry) > kMaxAppealLinkLength)
      return AppealInputError{i, true, "文献链接过长，不能超过2048个字符！"};
    if (std::optional<std::string> refusal = ScoreRefusal(english, row.score))
      return AppealInputError{i, false, std::move(*refusal)};
    entries.scores[row.entry] = *ParseAppealScore(row.score);
  }
  if (entries.scores.empty()) return AppealInputError{0, true, english ? "请输入文献的PMID！" : "请输入文献链接！"};
  for (const auto& [entry, score] : entries.scores) total += score;
  entries.total = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
  return entries;
}

std::optional<AppealFormError> CheckAppealStandardForm(const AppealStandardForm& form) {
  if (std::optional<std::string> refusal = ScoreRefusal(form.english, form.score))
    return AppealFormError{1259, std::move(*refusal)};
  if (form.journal.empty()) return AppealFormError{1042, "请输入期刊名称！"};
  if (form.year.empty()) return AppealFormError{1043, "请输入出版年！"};
  if (form.title.empty()) return AppealFormError{1047, "请输入文献标题！"};
  if (!form.pmid.empty() && (!AllInputDigits(form.pmid) || form.pmid.size() > kMaxPubMedIdLength))
    return AppealFormError{1048, "请输入正确的PMID，PMID是不超过12位的数字！"};
  const std::pair<int, const std::string*> fields[] = {
      {1042, &form.journal}, {1043, &form.year},    {1044, &form.volume}, {1045, &form.issue},
      {1046, &form.pages},   {1047, &form.title},   {1049, &form.authors}, {1051, &form.notes}};
  for (const auto& [control, text] : fields)
    if (CharacterCount(*text) > kMaxAppealFieldLength) return AppealFormError{control, "输入的内容过长，不能超过1000个字符！"};
  return std::nullopt;
}

std::vector<std::int32_t> ParseRecordIds(std::string_view text) {
  std::vector<std::int32_t> ids;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
    if (ec == std::errc() && end == part.data() + part.size() && id > 0) ids.push_back(id);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return ids;
}

AppealImport ImportAppealRecords(IImportManage* manage, IUserTable* database, ILIFolder* folder, AppealSource source,
                                 const std::string& text) {
  AppealImport result;
  const auto fail = [&](HRESULT hr) {
    result.hr = FAILED(hr) ? hr : E_FAIL;
    result.errorText = FailureText();
    return result;
  };
  if (!manage) return fail(E_POINTER);
  // As the search pages say it: the engine's own text would name the
  // plug-in by its number only.
  const AppealSourceInfo& info = InfoOfAppealSource(source);
  if (CComPtr<IPlugin> installed; FAILED(manage->GetPlugin(ParseGuidText(info.pluginId), &installed)) || !installed) {
    TakeErrorInfo();
    result.hr = E_FAIL;
    result.errorText = std::string("本机没有安装“") + info.pluginLabel + "”插件。";
    return result;
  }
  CComPtr<IPluginTask> task;
  if (const HRESULT hr = manage->CreateTask(Variant(std::string(info.pluginId)), database, &task);
      FAILED(hr) || !task)
    return fail(hr);
  if (const HRESULT hr = task->SetTargetFolder(folder); FAILED(hr)) return fail(hr);
  CComPtr<IPlugin> plugin;
  if (const HRESULT hr = task->GetPlugin(&plugin); FAILED(hr) || !plugin) return fail(hr);
  const CComQIPtr<IOnlineSearchSupport> support(plugin.Get());
  if (!support) return fail(E_NOINTERFACE);
  CComPtr<IOnlineSearch> search;
  if (const HRESULT hr = support->CreateOnlineSearch(&search); FAILED(hr) || !search) return fail(hr);
  if (const HRESULT hr = search->putref_Setting(task.Get()); FAILED(hr)) return fail(hr);
  const HRESULT hr = source == AppealSource::PubMed ? search->ImportFromText(text) : search->UpdateFromUrl(text);
  search->Destroy();
  if (hr != S_OK) return fail(hr);
  std::string ids;
  task->GetResultText(&ids);
  result.liids = ParseRecordIds(ids);
  task->GetImportedCount(&result.count);
  return result;
}
