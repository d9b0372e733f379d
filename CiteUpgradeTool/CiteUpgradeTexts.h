#pragma once
// The upgrade tool's texts, as the user reads them.

namespace CiteUpgradeTexts {

inline constexpr const char* kCaption = "Folivex-Word引文格式数据升级";
inline constexpr const char* kFilter = "Word文档(*.doc;*.docx)|*.doc;*.docx";
inline constexpr const char* kReplaceQuestion = "另存文件已经存在，是否要替换掉存在的文件？";
inline constexpr const char* kReplaceCaption = "替换文件";
inline constexpr const char* kWorking = "处理中...";
// printf form with the number of rewritten fields.
inline constexpr const char* kReport = "处理完成\n共更新 %d 个Word域";
inline constexpr const char* kDone = "引文数据更新完成！";
inline constexpr const char* kDoneCaption = "完成";
inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kNoticeCaption = "提示";
inline constexpr const char* kOpenFailed = "打开文件失败，请检查文件是否存在";
// Files that are there but are no document the tool can read.
inline constexpr const char* kNotDocx = "不是有效的Word文档（.docx）";
inline constexpr const char* kTooLarge = "文档内容过大，不是有效的Word文档（.docx）";
inline constexpr const char* kUnsafeNames = "文档中有不安全的文件名，不是有效的Word文档（.docx）";
inline constexpr const char* kDamaged = "文档已损坏，不是有效的Word文档（.docx）";
inline constexpr const char* kNoFields = "未得到文件中的域";
// The document was read, but none of its fields could be converted.
inline constexpr const char* kNothingConverted = "没有可以转换的域";
inline constexpr const char* kBinaryDoc = "不支持.doc格式的文档，请先另存为.docx格式后再升级";
// The conversion stopped on an error: nothing was written.
inline constexpr const char* kConvertFailed = "升级引文数据时出错，文件没有保存";
inline constexpr const char* kSaveFailed = "保存文件失败，请检查另存文件的位置是否可写";
inline constexpr const char* kConfigFailed = "加载配置文件失败！";

}  // namespace CiteUpgradeTexts
