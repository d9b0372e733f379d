/*
 * Runs the record editor's commands and answers for their state, both through the host and the
 * page control it supplies. OnCommand sorts an id to a display-field, translation, insertion or
 * editing handler; GetCommandState sorts the same ids, and some it only answers for, to the rules
 * in EditorCommandRules. The two paths share colour_, which a state query updates from the
 * selection and the colour button later applies, and binFolder_, which state queries fill and the
 * next command run here clears. Commands that arrive while the page runs a script are held until
 * it is done.
 */
#include "Folivex/recordview/commands/EditorCommands.h"

#include <cstdio>

#include <json/value.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/recordview/commands/TranslateDictionary.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

namespace {

using namespace EditorCommandRules;

constexpr const char* kCaptionMessage = "消息";

IHtmlEditorControl* Control(IEditorCommandsHost& host) { return host.GetControl(); }

// The template field `index` of the page's literature type; null when the
// type or the field is missing.
CComPtr<ITemplateField> TemplateField(const std::string& typeGuid, int index) {
  CSysManager* manager = GetSysManager();
  if (!manager || !manager->m_pTemplates || typeGuid.empty()) return {};
  CComPtr<ITemplate> type;
  if (FAILED(manager->m_pTemplates->GetItem(Variant(typeGuid), &type)) || !type) return {};
  CComPtr<ITemplateField> field;
  if (FAILED(type->GetField(Variant::Integer(VT_UINT, index), &field))) return {};
  return field;
}

// Seven characters and the terminating null fill the buffer exactly, and the mask keeps the number
// to six digits. 0xFF gives "#0000ff".
std::string ToHex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", colour & 0xFFFFFFu);
  return text;
}

}  // namespace

CEditorCommands::CEditorCommands(IEditorCommandsHost& host, CTranslateDictionary* translation)
    : host_(host), translation_(translation ? *translation : CTranslateDictionary::Get()), menus_(host) {}

CEditorCommands::~CEditorCommands() = default;

// Narrower than the ids GetCommandState knows: kAddPicture and kRefresh, for example, get a state
// there, but OnCommand returns false for them.
bool CEditorCommands::IsOwnCommand(int id) {
  if (id >= kDisplayFieldFirst && id <= kDisplayFieldLast) return true;
  switch (id) {
    case kDisplayEmptyField:
    case kDisplayFactor:
    case kTitleHanhua:
    case kTitleTrans:
    case kInsertCorrelatedFile:
    case kInsertLink: return true;
    default: return FindEditingCommand(id).has_value();
  }
}

bool CEditorCommands::OnCommand(int id) {
  if (!IsOwnCommand(id)) return false;
  // The cached answer is keyed by the folder alone and would miss a folder moved into or out of
  // the bin, so a command makes the next query look again.
  binFolder_.reset();
  // The toolbar asks the page for its states when idle, and a click can be
  // served inside that wait for the page's answer: the command would find
  // the page busy, so it runs once the wait is over.
  if (IHtmlEditorControl* control = Control(host_); control && control->IsRunningScript()) {
    // The held call goes through OnCommand again, so it is held once more if another script is
    // running by then. The weak pointer guards `this`, which may be gone before the callback runs.
    control->RunAfterScripts([this, alive = std::weak_ptr<int>(alive_), id] {
      if (!alive.expired()) OnCommand(id);
    });
    return true;
  }
  if (id >= kDisplayFieldFirst && id <= kDisplayFieldLast) {
    OnDisplayField(id - kDisplayFieldFirst);
    return true;
  }
  switch (id) {
    case kDisplayEmptyField: OnDisplayEmptyField(); return true;
    case kDisplayFactor: OnDisplayFactor(); return true;
    case kTitleHanhua: OnTitleHanhua(); return true;
    case kTitleTrans: OnTitleTrans(); return true;
    case kInsertCorrelatedFile:
    case kInsertLink:
      return CatchAtSite(CATCH_SITE(nullptr), [&] {
        if (IHtmlEditorControl* control = Control(host_))
          control->CallScript0(id == kInsertLink ? "InsertLink" : "InsertCorrelatedFile");
        return true;
      }, true);
    default: return RunEditingCommand(id);
  }
}

std::optional<EditorCommandState> CEditorCommands::GetCommandState(int id) {
  if (id >= kDisplayFieldFirst && id <= kDisplayFieldLast) return DisplayFieldState(id - kDisplayFieldFirst);
  switch (id) {
    case kDisplayEmptyField: return EditorCommandState{true, GetOperateConfig().GetDisplayEmptyField(), {}};
    case kDisplayFactor: return EditorCommandState{true, GetOperateConfig().GetDisplayFactor(), {}};
    case kTitleHanhua:
    case kTitleTrans: return TranslationState(id);
    case kInsertCorrelatedFile:
    case kInsertLink:
    case kAddPicture:
    case kAddRelatedFile:
    case kInsertFullText:
    case kRefresh:
    case kInsertNote: return EditorCommandState{IsRecordCommandEnabled(Place()), {}, {}};
    case kInsertFullTextPage: return EditorCommandState{IsInsertFullTextEnabled(Place()), {}, {}};
    default:
      if (StatusCommandOf(id)) return EditingState(id);
      return std::nullopt;
  }
}

void CEditorCommands::PopMenu(const std::string& fieldId, const std::string& childId) { menus_.PopMenu(fieldId, childId); }

void CEditorCommands::InsertItem(const std::string& fieldId) { menus_.InsertItem(fieldId); }

void CEditorCommands::OpenFolder(const std::string& childId) { menus_.OpenFolder(childId); }

void CEditorCommands::OnDisplayField(int fieldIndex) {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    // A field found here also means that the system manager exists, which the SaveTemplates call
    // below relies on.
    const CComPtr<ITemplateField> field = TemplateField(host_.GetTypeGuid(), fieldIndex);
    if (!field) return false;
    VARIANT_BOOL show = VARIANT_FALSE;
    ThrowIfFailed(field->GetShow(&show), ITemplateField::kIID);
    ThrowIfFailed(field->SetShow(show ? VARIANT_FALSE : VARIANT_TRUE), ITemplateField::kIID);
    // The value is read back so that the page is told what the template now holds, not what was
    // asked for.
    ThrowIfFailed(field->GetShow(&show), ITemplateField::kIID);
    std::string name;
    ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
    if (IHtmlEditorControl* control = Control(host_)) control->CallScript2("ShowField", name, show != VARIANT_FALSE);
    // Every record of the type shows the same fields, also after a restart.
    GetSysManager()->SaveTemplates();
    return true;
  }, false);
}

void CEditorCommands::OnDisplayEmptyField() {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    const bool display = !GetOperateConfig().GetDisplayEmptyField();
    GetOperateConfig().SetDisplayEmptyField(display);
    // The setting changes also while no record is shown (a blank page).
    if (IHtmlEditorControl* control = Control(host_); control && host_.GetCurrentRecord())
      control->CallScript1("ShowEmptyField", display);
    return true;
  }, false);
}

void CEditorCommands::OnDisplayFactor() {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    const bool display = !GetOperateConfig().GetDisplayFactor();
    GetOperateConfig().SetDisplayFactor(display);
    if (IHtmlEditorControl* control = Control(host_); control && host_.GetCurrentRecord())
      control->CallScript2("ShowField", "Factor", display);
    return true;
  }, false);
}

void CEditorCommands::OnTitleHanhua() {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    IHtmlEditorControl* control = Control(host_);
    // CollectElements uses the control without a test, so this check must stay ahead of it.
    if (!control) return false;
    if (CollectElements("GetCanHanhuaContent") <= 0) {
      host_.ShowWarning("没有需要汉化的内容", kCaptionMessage);
      return false;
    }
    if (!translation_.Open(control)) {
      host_.ShowWarning(CTranslateDictionary::kCannotOpenText, "错误");
      return false;
    }
    // A web translation is undone first, and the dictionary one is then made in the same click, so
    // the two do not mix on the page. With the dictionary mode already on, the click only undoes
    // it.
    if (host_.IsWebTranslationMode()) {
      translation_.Restore();
      host_.SetWebTranslationMode(false);
    }
    if (host_.IsDictionaryMode()) {
      translation_.Restore();
      host_.SetDictionaryMode(false);
    } else if (translation_.TranslateWithDictionary()) {
      host_.SetDictionaryMode(true);
    }
    return true;
  }, false);
}

void CEditorCommands::OnTitleTrans() {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    MarkTipClicked("FullTextTranslate");
    IHtmlEditorControl* control = Control(host_);
    if (!control) return false;
    if (CollectElements("GetCanTransContent") <= 0) {
      host_.ShowWarning("没有需要英中翻译的内容", kCaptionMessage);
      return false;
    }
    if (!translation_.Open(control)) {
      host_.ShowWarning(CTranslateDictionary::kCannotOpenText, "错误");
      return false;
    }
    // A dictionary translation is taken back first in either case. A web translation that is on is
    // then undone and the command ends; otherwise a new one starts below.
    if (host_.IsDictionaryMode()) {
      translation_.Restore();
      host_.SetDictionaryMode(false);
    }
    if (host_.IsWebTranslationMode()) {
      translation_.Restore();
      host_.SetWebTranslationMode(false);
      return true;
    }
    std::string error;
    translation_.SetRunner([this](const std::function<bool()>& work, const std::function<void()>& cancel) {
      return host_.RunWaiting(work, cancel);
    });
    // A false result with an empty error shows no message and leaves the mode off.
    if (translation_.TranslateOnline(error))
      host_.SetWebTranslationMode(true);
    else if (!error.empty())
      host_.ShowWarning(error, kCaptionMessage);
    return true;
  }, false);
}

// Failures are not reported: a folder that cannot be fetched counts as none, and a type that is no
// string stays empty and so never matches the web page type.
EditorCommandRules::RecordPlace CEditorCommands::Place() {
  RecordPlace place;
  ILIRecord* record = host_.GetCurrentRecord();
  if (!record) return place;
  place.hasRecord = true;
  CComPtr<ILIFolder> folder;
  if (SUCCEEDED(record->GetFolder(&folder)) && folder) {
    place.hasFolder = true;
    // The toolbar asks at every idle moment and the folder's place is a
    // walk up the database's tree: it is looked up once for each folder.
    if (!binFolder_ || binFolder_->first.Get() != folder.Get()) {
      std::int32_t id = 0;
      VARIANT_BOOL below = VARIANT_FALSE;
      // The id is compared first, so that the bin itself counts as inside and the walk up the tree
      // is spared. If both calls fail, the folder counts as outside.
      const bool inBin = (SUCCEEDED(folder->GetId(&id)) && id == kRecycleBinFolder) ||
                         (SUCCEEDED(folder->IsChildOf(Variant(std::int32_t{kRecycleBinFolder}), &below)) &&
                          below != VARIANT_FALSE);
      // The cache keeps a reference to the folder, so the address it is compared by cannot pass to
      // another folder meanwhile.
      binFolder_.emplace(folder, inBin);
    }
    place.inRecycleBin = binFolder_->second;
  }
  Variant type;
  if (SUCCEEDED(record->GetField(Variant(std::int32_t{6}), &type)) && type.Type() == VT_BSTR)
    place.type = type.StringValue();
  return place;
}

EditorCommandState CEditorCommands::DisplayFieldState(int fieldIndex) {
  const CComPtr<ITemplateField> field = TemplateField(host_.GetTypeGuid(), fieldIndex);
  if (!field) return EditorCommandState{false, false, {}};
  VARIANT_BOOL show = VARIANT_FALSE;
  if (FAILED(field->GetShow(&show))) return EditorCommandState{false, false, {}};
  return EditorCommandState{true, show != VARIANT_FALSE, {}};
}

// GetCommandState calls this only for ids StatusCommandOf knows, which the two dereferences below
// rely on.
EditorCommandState CEditorCommands::EditingState(int id) {
  IHtmlEditorControl* control = Control(host_);
  if (!control || !host_.GetCurrentRecord()) return EditorCommandState{};
  return CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    const EditorCommandStatus status = control->QueryCommandStatus(std::string(*StatusCommandOf(id)));
    // Asking for the state of a colour id thus also changes colour_; a status that cannot be read
    // leaves the earlier colour in place.
    if (FindEditingCommand(id)->argument == EditingCommand::kColour) {
      // The colour shown is the one of the selection.
      if (const std::optional<std::uint32_t> colour = ParseColourStatus(status.value)) colour_ = *colour;
    }
    return EditorCommandState{status.supported && status.enabled, {}, {}};
  }, EditorCommandState{});
}

// With only a dictionary translation on, 11012 is enabled, checked and named "取消汉化", while 11013
// is enabled, unchecked and named "英中翻译". The prompt is set on every query, since the caption
// follows the modes.
EditorCommandState CEditorCommands::TranslationState(int id) {
  const TranslationModes modes{host_.IsDictionaryMode(), host_.IsWebTranslationMode()};
  const CommandState state = TranslationCommandState(id, modes, Place(), [this] { return PageNeedsHanhua(); });
  host_.SetControlPrompt(state.text, id);
  return EditorCommandState{state.enabled, state.checked, state.text};
}

// Returns true also when nothing runs, for want of a page or an argument, so the id still counts
// as handled.
bool CEditorCommands::RunEditingCommand(int id) {
  const EditingCommand command = *FindEditingCommand(id);
  return CatchAtSite(CATCH_SITE(nullptr), [&] {
    IHtmlEditorControl* control = Control(host_);
    if (!control) return true;
    // Stays a JSON null for commands without an argument.
    Json::Value value;
    switch (command.argument) {
      case EditingCommand::kNone: break;
      case EditingCommand::kFontName:
        value = host_.GetFontName();
        if (value.asString().empty()) return true;
        break;
      case EditingCommand::kFontSizeIndex: {
        const int index = host_.GetFontSizeIndex();
        // A negative index runs nothing; entry 0 becomes size 1 and entry 2 size 3.
        if (index < 0) return true;
        value = FontSizeOfIndex(index);
        break;
      }
      case EditingCommand::kColour:
        // The chooser is given colour_, and a choice that is called off leaves both the colour and
        // the page as they were. kColour skips the chooser and applies colour_ at once, "#ff0000"
        // until something changes it.
        if (id == kColourChosen) {
          const std::optional<std::uint32_t> chosen = host_.ChooseColour(colour_);
          if (!chosen) return true;
          colour_ = *chosen;
        }
        value = ToHex(colour_);
        break;
    }
    control->ExecCommand(std::string(command.command), value);
    return true;
  }, true);
}

bool CEditorCommands::PageNeedsHanhua() {
  IHtmlEditorControl* control = Control(host_);
  return control && control->NeedsHanhua();
}

// The control must exist, as both callers have tested. An answer that is no integer counts as zero
// elements, which the callers report as nothing to translate.
int CEditorCommands::CollectElements(const char* source) {
  const Json::Value count = Control(host_)->CallScript1("TranslationCollect", source);
  return count.isInt() ? count.asInt() : 0;
}
