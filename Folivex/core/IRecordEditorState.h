#pragma once
// The record editor (window 4) as parts outside the record view reach it:
// a batch run asks, before it changes records, whether the editor holds
// unsaved changes and which stored record it shows; the literature list
// hands it the word-processor flag of each show request. The editor view
// implements it and installs itself for as long as it lives; with none
// installed there is no open record to ask about.

#include <cstdint>

class IRecordEditorState {
 public:
  virtual bool IsModified() const = 0;
  // The LIID of the record open in the editor; 0 when none is, or the
  // record is new and unsaved.
  virtual std::int32_t GetCurrentRecordId() const = 0;
  // Non-zero: a save of the record tells the word processor about it.
  virtual void SetWordNotifyFlag(int flag) = 0;

 protected:
  ~IRecordEditorState() = default;
};

namespace RecordEditorState {

inline IRecordEditorState*& Slot() {
  static IRecordEditorState* editor = nullptr;
  return editor;
}

// The installed editor, or null.
inline IRecordEditorState* Get() { return Slot(); }
// Installs the editor (null removes it); the editor removes itself before
// it goes.
inline void Set(IRecordEditorState* editor) { Slot() = editor; }

}  // namespace RecordEditorState
