// The record editor's page script. The program calls the global functions
// below by name; the page calls the program through window.external
// (OnLoadComplete, OnModified, InitTemplate, ChangeTemplate, SetBookmark,
// LeftPopMenu, PopMenu, InsertItem, OpenFolder, KeyDown, OnCommandStates).
// The record's items
// are named by their ids (the _FID of the page's XML): the program changes
// its record data first and then tells the page which item changed, so the
// two never disagree.
(function () {
  'use strict';

  var external = window.external || {};
  function call(name) {
    if (typeof external[name] !== 'function') return undefined;
    var args = Array.prototype.slice.call(arguments, 1);
    return external[name].apply(external, args);
  }

  // --- formatted text ---------------------------------------------------------

  // The formatting a field may keep; everything else becomes its text.
  var allowedTags = { B: 1, STRONG: 1, I: 1, EM: 1, U: 1, SUP: 1, SUB: 1, FONT: 1, SPAN: 1, BR: 1, DIV: 1, P: 1 };
  var allowedStyles = ['color', 'font-size', 'font-family', 'font-weight', 'font-style', 'text-decoration'];

  function cleanInto(target, source) {
    Array.prototype.forEach.call(source.childNodes, function (node) {
      if (node.nodeType === 3) {
        target.appendChild(document.createTextNode(node.nodeValue));
      } else if (node.nodeType === 1) {
        if (!allowedTags[node.tagName]) {
          cleanInto(target, node);
          return;
        }
        var copy = document.createElement(node.tagName);
        if (node.tagName === 'FONT') {
          ['color', 'size', 'face'].forEach(function (name) {
            var value = node.getAttribute(name);
            if (value !== null && !/[<>"]/.test(value)) copy.setAttribute(name, value);
          });
        }
        if (node.style) {
          allowedStyles.forEach(function (name) {
            var value = node.style.getPropertyValue(name);
            if (value && !/url\s*\(|expression/i.test(value)) copy.style.setProperty(name, value);
          });
        }
        cleanInto(copy, node);
        target.appendChild(copy);
      }
    });
  }

  // The markup of `html` with only the allowed formatting, as nodes.
  function cleanFragment(html) {
    var parsed = new DOMParser().parseFromString('<body>' + html + '</body>', 'text/html');
    var fragment = document.createDocumentFragment();
    cleanInto(fragment, parsed.body);
    return fragment;
  }

  function cleanHtml(html) {
    var holder = document.createElement('div');
    holder.appendChild(cleanFragment(html));
    return holder.innerHTML;
  }

  function hasFormatting(element) {
    return Array.prototype.some.call(element.childNodes, function (node) {
      return node.nodeType === 1 && node.tagName !== 'BR';
    });
  }

  // --- finding things -----------------------------------------------------------

  function byFid(fid) {
    if (!fid) return null;
    var all = document.querySelectorAll('[data-fid]');
    for (var i = 0; i < all.length; ++i)
      if (all[i].getAttribute('data-fid') === String(fid) && !all[i].classList.contains('fv-row')) return all[i];
    return null;
  }
  function rowOf(element) {
    while (element && !(element.classList && element.classList.contains('fv-row'))) element = element.parentNode;
    return element;
  }
  function rowBySid(sid) {
    var rows = document.querySelectorAll('tr.fv-row');
    for (var i = 0; i < rows.length; ++i)
      if (rows[i].getAttribute('data-sid').toLowerCase() === String(sid).toLowerCase()) return rows[i];
    return null;
  }
  function editables() {
    return Array.prototype.slice.call(document.querySelectorAll('.fv-edit, select.fv-type'));
  }
  function markModified() { call('OnModified'); }

  // --- what the program reads --------------------------------------------------

  // The values of the fields the page edits, as JSON text.
  window.GetPageValues = function () {
    var values = editables().map(function (element) {
      var fid = element.getAttribute('data-fid');
      if (element.tagName === 'SELECT') return { id: fid, content: element.value };
      // A translated field is saved as it was before the translation.
      if (element.hasAttribute('BackupText')) {
        var before = document.createElement('div');
        before.appendChild(cleanFragment(element.getAttribute('BackupHtml') || ''));
        return { id: fid, content: element.getAttribute('BackupText'),
                 fmtContent: hasFormatting(before) ? before.innerHTML : '' };
      }
      return { id: fid, content: element.innerText.replace(/\n$/, ''),
               fmtContent: hasFormatting(element) ? cleanHtml(element.innerHTML) : '' };
    });
    return JSON.stringify(values);
  };

  // --- display -------------------------------------------------------------------

  var showEmpty = true;

  function isEmptyRow(row) {
    var value = row.querySelector('.fv-value, .fv-list');
    if (!value) return true;
    if (value.classList.contains('fv-list')) return !value.querySelector('.fv-item');
    if (value.tagName === 'SELECT') return false;
    return value.textContent.replace(/\s+/g, '') === '';
  }
  function refreshRow(row) {
    var hidden = row.getAttribute('data-hidden') === '1' ||
                 (!showEmpty && isEmptyRow(row) && !row.contains(document.activeElement));
    row.style.display = hidden ? 'none' : '';
  }
  function refreshRows() {
    Array.prototype.forEach.call(document.querySelectorAll('tr.fv-row'), refreshRow);
  }

  window.ShowField = function (sid, shown) {
    var row = rowBySid(sid);
    if (!row) return false;
    if (shown) row.removeAttribute('data-hidden'); else row.setAttribute('data-hidden', '1');
    refreshRow(row);
    sendBookmarks();
    return true;
  };
  window.ShowEmptyField = function (shown) {
    showEmpty = !!shown;
    refreshRows();
    sendBookmarks();
    return true;
  };
  window.FindtoField = function (sid) {
    var row = rowBySid(sid);
    var element = row && row.querySelector('.fv-edit');
    if (!element) return false;
    row.style.display = '';
    element.focus();
    var range = document.createRange();
    range.selectNodeContents(element);
    range.collapse(false);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    return true;
  };
  window.GotoField = function (sid) {
    var row = rowBySid(sid);
    if (!row) return false;
    row.scrollIntoView({ block: 'start' });
    var element = row.querySelector('.fv-edit');
    if (element) element.focus();
    return true;
  };

  // --- attachment, link and folder items -------------------------------------------

  function makeItem(fid, title, link, describe) {
    var item = document.createElement('span');
    item.className = 'fv-item';
    item.setAttribute('data-fid', fid);
    item.textContent = title || link || '';
    item.title = link || '';
    item.setAttribute('data-describe', describe || '');
    return item;
  }
  function addItem(fieldFid, item) {
    var list = byFid(fieldFid);
    if (!list || !list.classList.contains('fv-list')) return false;
    list.insertBefore(item, list.querySelector('.fv-add'));
    refreshRow(rowOf(list));
    markModified();
    return true;
  }

  // The program changes its record data first and then calls these: items
  // are named by their ids, and after the arguments every caller of these
  // functions passes come the ids of the children it made and what they show.

  // (field, web address, display text, remark, false, child)
  window.InsertItem = function (fieldFid, link, title, describe, saveToDb, childFid) {
    return addItem(fieldFid, makeItem(childFid, title, link, describe));
  };
  // (field, paths joined by ";", stored in the database, children): the
  // children are [{id, title, link}], one per path; a path may itself hold
  // a ";", so the page shows the children, not the split paths.
  window.InsertFiles2 = function (fieldFid, paths, saveToDb, children) {
    var added = 0;
    (children || []).forEach(function (child) {
      if (addItem(fieldFid, makeItem(child.id, child.title, child.link, ''))) ++added;
    });
    return added;
  };
  // (new folder child, field, the folder's name)
  window.InsertFolder = function (childFid, fieldFid, title) {
    return addItem(fieldFid, makeItem(childFid, title, '', ''));
  };
  window.DeleteItem = function (childFid) {
    var item = byFid(childFid);
    if (!item || !item.classList.contains('fv-item')) return false;
    var row = rowOf(item);
    item.parentNode.removeChild(item);
    refreshRow(row);
    markModified();
    return true;
  };
  window.DeleteContent = function (fieldFid) {
    var list = byFid(fieldFid);
    if (!list || !list.classList.contains('fv-list')) return false;
    Array.prototype.forEach.call(list.querySelectorAll('.fv-item'), function (item) { list.removeChild(item); });
    refreshRow(rowOf(list));
    markModified();
    return true;
  };
  // (child, display text, address, remark)
  window.UpdateItem = function (childFid, title, link, describe) {
    var item = byFid(childFid);
    if (!item || !item.classList.contains('fv-item')) return false;
    item.textContent = title || link || '';
    item.title = link || '';
    item.setAttribute('data-describe', describe || '');
    markModified();
    return true;
  };
  function insertInto(kind) {
    var list = document.querySelector('.fv-list[data-kind="' + kind + '"]');
    if (!list) return false;
    call('InsertItem', list.getAttribute('data-fid'));
    return true;
  }
  window.InsertCorrelatedFile = function () { return insertInto('ExCorrelatedFile'); };
  window.InsertLink = function () { return insertInto('ExUrl'); };

  // --- find and replace ------------------------------------------------------------

  function sameText(a, b, matchCase) { return matchCase ? a === b : a.toLowerCase() === b.toLowerCase(); }

  window.ReplaceSelection = function (find, replacement, matchCase) {
    var selection = window.getSelection();
    if (!selection.rangeCount || !sameText(selection.toString(), find, matchCase)) return false;
    var range = selection.getRangeAt(0);
    var node = range.commonAncestorContainer;
    var element = node.nodeType === 1 ? node : node.parentNode;
    while (element && !(element.classList && element.classList.contains('fv-edit'))) element = element.parentNode;
    if (!element || element.getAttribute('contenteditable') !== 'true') return false;
    range.deleteContents();
    range.insertNode(document.createTextNode(replacement));
    return true;
  };
  window.ReplaceAllText = function (find, replacement, matchCase) {
    if (!find) return 0;
    var count = 0;
    var flags = matchCase ? 'g' : 'gi';
    var pattern = new RegExp(find.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'), flags);
    document.querySelectorAll('.fv-edit[contenteditable="true"]').forEach(function (element) {
      var walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      var nodes = [];
      while (walker.nextNode()) nodes.push(walker.currentNode);
      nodes.forEach(function (node) {
        var text = node.nodeValue;
        var replaced = text.replace(pattern, function () { ++count; return replacement; });
        if (replaced !== text) node.nodeValue = replaced;
      });
    });
    return count;
  };

  // --- start ---------------------------------------------------------------------------

  function sendBookmarks() {
    var ids = [];
    Array.prototype.forEach.call(document.querySelectorAll('tr.fv-row'), function (row) {
      if (row.style.display !== 'none' && row.getAttribute('data-fid')) ids.push(row.getAttribute('data-fid'));
    });
    call('SetBookmark', JSON.stringify(ids));
  }

  // --- command states ------------------------------------------------------------

  // The editing commands whose state the program's toolbar shows. The page
  // tells the program their states whenever they may have changed, so the
  // program never has to ask the page while it is idle.
  var reportedCommands = ['copy', 'cut', 'paste', 'undo', 'delete', 'superscript', 'subscript', 'bold',
                          'underline', 'italic', 'fontName', 'fontSize', 'foreColor'];
  var lastReport = '';
  var reportPending = false;

  function commandStatus(command) {
    var s = {};
    try { s.supported = document.queryCommandSupported(command); } catch (e) { s.supported = false; }
    try { s.enabled = document.queryCommandEnabled(command); } catch (e) { s.enabled = false; }
    try { s.checked = document.queryCommandState(command); } catch (e) { s.checked = false; }
    try { s.value = String(document.queryCommandValue(command) || ''); } catch (e) { s.value = ''; }
    return s;
  }
  function reportStates() {
    reportPending = false;
    var report = { commands: {}, needsHanhua: false };
    reportedCommands.forEach(function (command) { report.commands[command] = commandStatus(command); });
    try { report.needsHanhua = typeof window.IsNeedHanhua === 'function' && !!window.IsNeedHanhua(); } catch (e) {}
    var text = JSON.stringify(report);
    // An unchanged state is not sent again.
    if (text === lastReport) return;
    lastReport = text;
    call('OnCommandStates', text);
  }
  // Many changes in a row (typing, a translation) make one report.
  function scheduleReport() {
    if (reportPending) return;
    reportPending = true;
    setTimeout(reportStates, 0);
  }
  window.ReportCommandStates = scheduleReport;

  function start() {
    var record = document.getElementById('fv-record');
    if (!record) return;
    editables().forEach(function (element) {
      if (element.getAttribute('data-format') === 'true') {
        var source = element.textContent;
        element.textContent = '';
        element.appendChild(cleanFragment(source));
      }
      element.addEventListener(element.tagName === 'SELECT' ? 'change' : 'input', markModified);
    });
    document.querySelectorAll('select.fv-type').forEach(function (select) {
      select.addEventListener('change', function () { call('ChangeTemplate', select.value); });
    });
    // Pasted text keeps only the allowed formatting.
    document.addEventListener('paste', function (event) {
      var target = event.target.closest ? event.target.closest('.fv-edit') : null;
      if (!target || !event.clipboardData) return;
      event.preventDefault();
      var html = event.clipboardData.getData('text/html');
      var text = event.clipboardData.getData('text/plain');
      var selection = window.getSelection();
      if (!selection.rangeCount) return;
      var range = selection.getRangeAt(0);
      range.deleteContents();
      var fragment = html ? cleanFragment(html) : document.createTextNode(text);
      var last = fragment.lastChild || fragment;
      range.insertNode(fragment);
      if (last && last.parentNode) {
        range.setStartAfter(last);
        range.collapse(true);
        selection.removeAllRanges();
        selection.addRange(range);
      }
      markModified();
    });
    document.addEventListener('keydown', function (event) {
      if ((event.ctrlKey || event.metaKey) && (event.key === 's' || event.key === 'S')) {
        event.preventDefault();
        call('KeyDown', '83', 'true');
      }
    }, true);
    document.addEventListener('focusout', function () { setTimeout(refreshRows, 0); });
    document.addEventListener('click', function (event) {
      var target = event.target;
      if (target.id === 'fv-fields') {
        event.preventDefault();
        call('LeftPopMenu', '');
        return;
      }
      var list = target.closest ? target.closest('.fv-list') : null;
      if (!list) return;
      if (target.classList.contains('fv-add')) {
        event.preventDefault();
        call('InsertItem', list.getAttribute('data-fid'));
      } else if (target.classList.contains('fv-item') && list.getAttribute('data-kind') === 'ExAllFolder') {
        call('OpenFolder', target.getAttribute('data-fid'));
      }
    });
    document.addEventListener('contextmenu', function (event) {
      event.preventDefault();
      var target = event.target;
      var list = target.closest ? target.closest('.fv-list') : null;
      if (!list) return;
      var item = target.classList.contains('fv-item') ? target.getAttribute('data-fid') : '';
      call('PopMenu', list.getAttribute('data-fid'), item);
    });
    ['selectionchange', 'input', 'focusin', 'focusout', 'keyup', 'mouseup'].forEach(function (name) {
      document.addEventListener(name, scheduleReport, true);
    });
    new MutationObserver(scheduleReport).observe(record, { childList: true, subtree: true, characterData: true,
                                                           attributes: true });
    refreshRows();
    call('InitTemplate', record.getAttribute('data-template'));
    sendBookmarks();
    call('OnLoadComplete');
    reportStates();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
