/*
 * Turns the document shown in a browser view into a page object by running a serialising script in
 * it and parsing the JSON that comes back. The script flattens the DOM with an explicit stack into
 * a list of items, each carrying its parent's index, and inserts 's' and 'f' markers where the
 * selection starts and ends. Read starts the script asynchronously and then turns the main context
 * until the completion callback has filled in the result, so its caller sees a plain synchronous
 * call. A timer and the evaluation share one cancellable, which bounds the wait.
 */
#include "FolIE/LivePage.h"

#include <webkit2/webkit2.h>

#include <wx/webview.h>

#include "SRC/PageScript.h"

namespace {

// Serialises the document in the flat form CSerializedPage reads. Only the
// DOM's own accessors are used; nothing is written into the page. Called
// with true for the selection, it serialises the document that holds it:
// the page's own, else the frame of the page's origin in which the user
// selected (the focused one first), as a right click in a frame is a click
// on the frame's page.
constexpr const char* kSerializer = R"JS(
(function (forSelection) {
  'use strict';
  const kMaxDepth = 16;
  function hasSelection(doc) {
    const sel = doc.defaultView ? doc.defaultView.getSelection() : null;
    return !!sel && sel.rangeCount > 0 && !sel.isCollapsed;
  }
  function selectedDocument(doc, depth) {
    if (hasSelection(doc)) return doc;
    if (depth >= kMaxDepth) return null;
    const frames = Array.prototype.slice.call(doc.getElementsByTagName('iframe'));
    const active = doc.activeElement;
    if (active && frames.indexOf(active) > 0) frames.unshift(active);
    for (const frame of frames) {
      let inner = null;
      try { inner = frame.contentDocument; } catch (e) {}
      const found = inner ? selectedDocument(inner, depth + 1) : null;
      if (found) return found;
    }
    return null;
  }
  function page(doc, depth) {
    const sel = depth === 0 && doc.defaultView ? doc.defaultView.getSelection() : null;
    let range = null;
    if (sel && sel.rangeCount > 0 && !sel.isCollapsed) range = sel.getRangeAt(0);
    const nodes = [];
    const marker = (k, p) => nodes.push({p: p, k: k});
    const stack = [];
    const top = doc.childNodes;
    for (let i = top.length - 1; i >= 0; --i) stack.push([top[i], -1]);
    while (stack.length) {
      const [node, parent] = stack.pop();
      if (node === null) { marker(parent.k, parent.p); continue; }
      if (node.nodeType === 3 || node.nodeType === 4) {
        let text = node.data, cuts = [];
        if (range && node === range.startContainer) cuts.push([range.startOffset, 's']);
        if (range && node === range.endContainer) cuts.push([range.endOffset, 'f']);
        let at = 0;
        for (const [offset, kind] of cuts) {
          if (offset > at) nodes.push({p: parent, k: 't', s: text.substring(at, offset)});
          marker(kind, parent);
          at = Math.max(at, offset);
        }
        if (at < text.length || cuts.length === 0) nodes.push({p: parent, k: 't', s: text.substring(at)});
        continue;
      }
      if (node.nodeType === 8) { nodes.push({p: parent, k: 'c', s: node.data}); continue; }
      if (node.nodeType !== 1) continue;
      // The program's own controls on a page of the browser search.
      if (node.hasAttribute('data-folivex-own')) continue;
      const tag = node.tagName.toUpperCase();
      const item = {p: parent, k: 'e', n: tag, a: []};
      for (const attribute of node.attributes) item.a.push([attribute.name, attribute.value]);
      if (tag === 'TITLE') item.s = node.textContent;
      if (tag === 'INPUT') item.v = node.value;
      if (tag === 'STYLE') {
        let text = node.textContent;
        if (!text && node.sheet) {
          try { text = Array.from(node.sheet.cssRules, r => r.cssText).join('\n'); } catch (e) {}
        }
        item.sheet = {href: '', text: text};
      }
      if (tag === 'IFRAME' && depth < kMaxDepth) {
        try { if (node.contentDocument) item.frame = page(node.contentDocument, depth + 1); } catch (e) {}
      }
      const index = nodes.length;
      nodes.push(item);
      if (tag === 'TITLE' || tag === 'STYLE' || tag === 'SCRIPT' || tag === 'NOSCRIPT' || tag === 'IFRAME') continue;
      const children = node.childNodes;
      // The selection's ends may lie between children.
      const sequence = [];
      for (let i = 0; i <= children.length; ++i) {
        if (range && node === range.startContainer && range.startOffset === i) sequence.push([null, {k: 's', p: index}]);
        if (range && node === range.endContainer && range.endOffset === i) sequence.push([null, {k: 'f', p: index}]);
        if (i < children.length) sequence.push([children[i], index]);
      }
      for (let i = sequence.length - 1; i >= 0; --i) stack.push(sequence[i]);
    }
    const root = doc.documentElement;
    return {
      location: String(doc.location ? doc.location.href : ''),
      title: doc.title || '',
      charset: doc.characterSet || '',
      text: depth === 0 && root ? (doc.body ? doc.body.innerText : root.textContent) || '' : '',
      selection: sel ? sel.toString() : '',
      nodes: nodes,
    };
  }
  return JSON.stringify(page((forSelection && selectedDocument(document, 0)) || document, 0));
})
)JS";

// The state shared by Read and its completion callback. It lives on Read's stack, so Read must not
// return before `done` is set, or the callback would write into a dead frame.
struct Evaluation {
  bool done = false;
  std::string json;
  std::string error;
};

}  // namespace

std::shared_ptr<const IHtmlPage> CLivePage::Read(wxWebView* view, std::string& error, bool selection) {
  auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
  if (!native) {
    error = "no browser";
    return nullptr;
  }
  Evaluation evaluation;
  // Cancelling does not end the wait directly: it makes the evaluation finish with an error, and
  // the callback then sets `done` as in any other outcome.
  GCancellable* cancellable = g_cancellable_new();
  // A page that keeps the browser busy does not keep the user waiting.
  const guint timeout = g_timeout_add_seconds(
      15, +[](gpointer cancel) {
        g_cancellable_cancel(static_cast<GCancellable*>(cancel));
        // The timer fires once and its source is gone afterwards, which the clean-up at the end of
        // Read has to take into account.
        return G_SOURCE_REMOVE;
      },
      cancellable);
  // The serialiser is a function expression in parentheses, and the suffix calls it. A selection
  // of "el" in the text "hello" comes back as "h", an 's' marker, "el", an 'f' marker and "lo", so
  // a text run never spans an end of the selection.
  const std::string script = std::string(kSerializer) + (selection ? "(true)" : "(false)");
  webkit_web_view_evaluate_javascript(
      native, script.c_str(), -1, kWorld, nullptr, cancellable,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<Evaluation*>(data);
        GError* failure = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &failure);
        // A successful evaluation can still yield something other than a string, so the type is
        // checked before the conversion. The converted text is a copy that has to be released with
        // g_free.
        if (value && jsc_value_is_string(value)) {
          char* text = jsc_value_to_string(value);
          state->json = text;
          g_free(text);
        } else {
          // `failure` stays null when the script ran but returned no string, hence the fixed text.
          // Either way the error is not left empty by a missing GError, and Read tells failure
          // from success by that text.
          state->error = failure ? failure->message : "the page gave no text";
        }
        if (failure) g_error_free(failure);
        if (value) g_object_unref(value);
        // Set last, after the result is copied and the GLib objects are released, as it is what
        // lets Read leave its loop.
        state->done = true;
      },
      &evaluation);
  {
    // The loop below dispatches whatever is attached to the default main context, so other
    // handlers of the program can run before Read returns. Its blocking iterations sleep until a
    // source is ready instead of spinning.
    const PageScriptWait held;
    while (!evaluation.done) g_main_context_iteration(nullptr, TRUE);
  }
  // Only the timer cancels this object, so a cancelled state means that its source has already
  // removed itself, and removing the id again would be an error. Otherwise the source must go
  // before the unref below, because it holds the bare pointer.
  if (!g_cancellable_is_cancelled(cancellable)) g_source_remove(timeout);
  g_object_unref(cancellable);
  if (!evaluation.error.empty()) {
    error = evaluation.error;
    return nullptr;
  }
  // Malformed JSON is reported by the reader through the same `error`, so callers have one null
  // check for both stages.
  return CSerializedPage::Read(evaluation.json, error);
}
