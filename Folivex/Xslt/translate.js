// The record page's side of "汉化" and "英中翻译": the program asks for the
// elements to translate, reads their text runs (or their whole text), and
// sends back what replaces them; the words themselves are looked up and
// translated by the program. Each changed element keeps its earlier HTML and
// text in "BackupHtml" and "BackupText" until it is restored; the page's
// save reads the backup instead of the translation.
//
// Elements are named by their place in the list of the last collection, so
// nothing but numbers and text crosses between page and program. The
// program also calls the record page's translation functions below
// (GetCanHanhuaContent, GetCanTransContent, IsNeedHanhua, HanhuaContent,
// SetContentEditable, SetContentHanhua); the last two take the element
// itself.
(function () {
  'use strict';

  // --- the record page's translation functions ---------------------------

  // The record fields whose English text is translated: their value
  // elements, when they hold English words or a translation.
  var translatable = ['Title', 'Abstract', 'Keyword'];
  function translatableElements() {
    var found = [];
    translatable.forEach(function (sid) {
      var element = document.querySelector('tr.fv-row[data-sid="' + sid + '" i] .fv-edit');
      if (element && (/[A-Za-z]{2,}/.test(element.textContent) || element.hasAttribute('BackupHtml')))
        found.push(element);
    });
    return found;
  }
  window.GetCanHanhuaContent = translatableElements;
  window.GetCanTransContent = translatableElements;
  window.IsNeedHanhua = function () { return translatableElements().length > 0; };

  // A phrase translated with the dictionary: the phrase and, behind it, its
  // meaning in parentheses.
  window.HanhuaContent = function (phrase, meaning) {
    var holder = document.createElement('span');
    holder.appendChild(document.createTextNode(phrase));
    var note = document.createElement('span');
    note.className = 'fv-hanhua';
    note.textContent = '(' + meaning + ')';
    holder.appendChild(note);
    return holder.innerHTML;
  };
  // A translated element is read-only until it is restored.
  window.SetContentEditable = function (element, editable) {
    if (element instanceof Element) element.setAttribute('contenteditable', editable ? 'true' : 'false');
  };
  window.SetContentHanhua = function (element, on) {
    if (element instanceof Element) element.classList.toggle('fv-translated', !!on);
  };

  // --- what the program drives -----------------------------------------------

  var elements = [];
  // runs[e][k]: the text nodes of run k of element e, in document order.
  var runs = [];

  function toArray(list) {
    if (!list) return [];
    if (Array.isArray(list)) return list.slice();
    var out = [];
    if (typeof list.length === 'number') {
      for (var i = 0; i < list.length; ++i) out.push(list[i]);
    }
    return out;
  }

  // Consecutive text nodes of one parent form one run: nothing but text
  // stands between them.
  function collectRuns(root, range) {
    var found = [];
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
    var last = null;
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      if (range && !range.intersectsNode(node)) continue;
      if (last && last.nextSibling === node) found[found.length - 1].push(node);
      else found.push([node]);
      last = node;
    }
    return found;
  }

  function runText(nodes) {
    var text = '';
    for (var i = 0; i < nodes.length; ++i) text += nodes[i].data;
    return text;
  }

  // Splits the text nodes at the range's edges, so that the runs inside it
  // are whole nodes; answers a range around them.
  function splitAtEdges(r) {
    var sc = r.startContainer, so = r.startOffset, ec = r.endContainer, eo = r.endOffset;
    var range = document.createRange();
    if (ec.nodeType === Node.TEXT_NODE) {
      if (eo < ec.length) ec.splitText(eo);
      range.setEndAfter(ec);
    } else {
      range.setEnd(ec, eo);
    }
    if (sc.nodeType === Node.TEXT_NODE) {
      var first = so > 0 ? sc.splitText(so) : sc;
      if (sc === ec && so > 0) range.setEndAfter(first);
      range.setStartBefore(first);
    } else {
      range.setStart(sc, so);
    }
    return range;
  }

  function selectedRange() {
    var selection = window.getSelection();
    if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
    return selection.getRangeAt(0);
  }

  // Keeps the content from before the element's first change.
  function backup(element) {
    if (element.hasAttribute('BackupHtml')) return;
    element.setAttribute('BackupHtml', element.innerHTML);
    element.setAttribute('BackupText', element.innerText);
  }

  // HTML as inert nodes: scripts in it do not run.
  function fragment(html) {
    var template = document.createElement('template');
    template.innerHTML = html;
    return template.content;
  }

  // Takes the elements the page function `source` answers; their number.
  window.TranslationCollect = function (source) {
    var f = window[source];
    elements = (typeof f === 'function' ? toArray(f()) : []).filter(function (e) { return e instanceof Element; });
    runs = [];
    return elements.length;
  };

  // The text runs to translate as JSON {"selection": bool, "elements":
  // [{"index": e, "runs": [text, ...]}]}: with a selection only the runs
  // inside it, of the first element holding both its ends (none when no
  // element does); else every run of every element.
  window.TranslationTextRuns = function () {
    runs = [];
    var answer = { selection: false, elements: [] };
    var r = selectedRange();
    if (r) {
      answer.selection = true;
      for (var e = 0; e < elements.length; ++e) {
        if (!elements[e].contains(r.startContainer) || !elements[e].contains(r.endContainer)) continue;
        runs[e] = collectRuns(elements[e], splitAtEdges(r));
        answer.elements.push({ index: e, runs: runs[e].map(runText) });
        break;
      }
    } else {
      for (var i = 0; i < elements.length; ++i) {
        runs[i] = collectRuns(elements[i], null);
        answer.elements.push({ index: i, runs: runs[i].map(runText) });
      }
    }
    return JSON.stringify(answer);
  };

  // Replaces runs read by TranslationTextRuns: JSON [{"index": e, "runs":
  // [{"run": k, "html": text}]}]. Each element is backed up before its
  // first change. Answers the number of runs replaced.
  window.TranslationApplyRuns = function (json) {
    var changes = JSON.parse(json);
    var replaced = 0;
    for (var c = 0; c < changes.length; ++c) {
      var e = changes[c].index;
      var element = elements[e];
      if (!element || !runs[e] || !changes[c].runs.length) continue;
      backup(element);
      for (var k = 0; k < changes[c].runs.length; ++k) {
        var nodes = runs[e][changes[c].runs[k].run];
        if (!nodes || !nodes.length || !nodes[0].parentNode) continue;
        nodes[0].parentNode.insertBefore(fragment(changes[c].runs[k].html), nodes[0]);
        for (var n = 0; n < nodes.length; ++n) {
          if (nodes[n].parentNode) nodes[n].parentNode.removeChild(nodes[n]);
        }
        ++replaced;
      }
    }
    runs = [];
    return replaced;
  };

  // The whole text of every element, as a JSON array.
  window.TranslationTexts = function () {
    return JSON.stringify(elements.map(function (element) { return element.innerText; }));
  };

  // Puts a JSON array of HTML, one per element, in place of their content.
  window.TranslationReplace = function (json) {
    var contents = JSON.parse(json);
    for (var e = 0; e < elements.length && e < contents.length; ++e) {
      backup(elements[e]);
      elements[e].textContent = '';
      elements[e].appendChild(fragment(contents[e]));
    }
    return Math.min(elements.length, contents.length);
  };

  // Puts back every element that holds a backup; a JSON array of their
  // places.
  window.TranslationRestore = function () {
    var restored = [];
    for (var e = 0; e < elements.length; ++e) {
      var html = elements[e].getAttribute('BackupHtml');
      if (html === null) continue;
      elements[e].innerHTML = html;
      elements[e].removeAttribute('BackupHtml');
      elements[e].removeAttribute('BackupText');
      restored.push(e);
    }
    return JSON.stringify(restored);
  };

  // Calls the page function `name` with element `index` and `flag`.
  window.TranslationCallElement = function (name, index, flag) {
    var f = window[name];
    if (typeof f === 'function' && elements[index]) f(elements[index], flag);
    return 0;
  };
})();
