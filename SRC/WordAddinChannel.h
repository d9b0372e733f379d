#pragma once
// The word-processor add-in's channel: the add-in, running beside the word
// processor, publishes the shared memory "IFvCall4__Mapping__" (1024 bytes)
// and an object on the session bus; this program, the citation upgrade tool
// and the record editor send it commands. The add-in owns the channel: a
// missing channel means that no word processor is open.
//
// The shared memory holds three 32-bit words in the machine's byte order:
// at 0 the validity (1), at 4 the number of tries a retrying sender makes
// (at least 1), at 8 the object's handle (not 0). The handle is the
// add-in's process id; its object is served under the bus name
// "org.folivex.WordAddin.P<handle>", path /org/folivex/WordAddin, interface
// org.folivex.IFvCall4, method CallCommand(i code, v value) -> (i result).
// The object is taken only from a connection that belongs to that process
// and to this user, so no other program can pose as the add-in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

struct IFvCall4 : IUnknown {
  static constexpr IID kIID = GuidLiteral("{9423A084-FCBE-4B48-AA47-B450A0D34B0C}");
  // Carries out the command; the add-in's answer, or the failure of the
  // call itself.
  virtual HRESULT CallCommand(std::int32_t code, const Variant& value) = 0;
};

namespace WordAddinChannel {

inline constexpr const char* kName = "IFvCall4";
inline constexpr std::size_t kSize = 1024;
inline constexpr const char* kBusNamePrefix = "org.folivex.WordAddin.P";
inline constexpr const char* kObjectPath = "/org/folivex/WordAddin";
inline constexpr const char* kInterface = "org.folivex.IFvCall4";

// The commands: insert the selected citations (2), citation formats changed
// (4), a record saved (5), a document converted (6), literature types
// changed (7).
inline constexpr std::int32_t kInsertCitations = 2;
inline constexpr std::int32_t kFormatsChanged = 4;
inline constexpr std::int32_t kRecordSaved = 5;
inline constexpr std::int32_t kDocumentConverted = 6;
inline constexpr std::int32_t kTypesChanged = 7;

struct Words {
  std::int32_t validity = 0;
  std::int32_t count = 0;
  std::int32_t handle = 0;
  // Whether a command may be sent through them.
  bool Usable() const { return validity == 1 && count >= 1 && handle != 0; }
};

// The three words of a mapped view; nullopt when the view is missing or too
// short to hold them.
std::optional<Words> ReadWords(const unsigned char* view, std::size_t size);

// Whether the channel's shared memory can be opened (its words are not
// looked at).
bool IsOpen();

enum class CallResult {
  kNoChannel,  // the shared memory cannot be opened
  kFailed,     // bad words, no object, or every try failed
  kDone,
};
// Sends the command: once, or with `retry` as often as the channel's count
// says, ending at the first call that succeeds.
CallResult Call(std::int32_t code, const Variant& value, bool retry);

// Whether senders of the code retry: the notices that types or formats
// changed (4, 7) are tried as often as the channel's count says, the others
// once (a failed record notice fails its save at once).
bool RetriesCode(std::int32_t code);
// Sends the command with the tries of its code; every sender goes through
// here.
CallResult Send(std::int32_t code, const Variant& value);

}  // namespace WordAddinChannel

// The add-in's object for the handle read from the channel; E_FAIL when
// no connection of that process serves it, E_NOINTERFACE for another iid.
HRESULT ObjectFromLresult(std::int32_t handle, const IID& iid, void** object);
