// The program's helper over the elements of a web page a browser view
// shows. It runs in a script world of its own, apart from the page's
// script: the page can neither see nor replace these functions, though
// both share the page's elements. Elements and documents go back to the
// program as numbers (handles) valid while the page is shown; -1 is none.
//
// Paths: steps separated by "/", each a list of name=value parts separated
// by ","; names Id and Name (first step only), TagName and index, without
// regard to case. "Id=list/TagName=tr,index=3/index=1" is the second child
// of the fourth tr element below the element with id "list".
//
// The program calls folivexPage.call(name, arguments) and reads the JSON of
// the result.
var folivexPage = (function () {
  'use strict';

  var handles = [document];

  function handleOf(node) {
    if (!node) return -1;
    var at = handles.indexOf(node);
    if (at < 0) {
      handles.push(node);
      at = handles.length - 1;
    }
    return at;
  }

  function nodeOf(handle) {
    return typeof handle === 'number' && handle >= 0 && handle < handles.length ? handles[handle] : null;
  }

  function nonEmpty(text) {
    return text.length > 0;
  }

  // The first two non-empty segments of the text cut at the separator.
  function splitKeyValue(text, separator) {
    return text.split(separator).filter(nonEmpty).slice(0, 2);
  }

  // A decimal number as a signed long; text after the digits is ignored,
  // text without digits reads as 0.
  function readIndex(text) {
    var value = parseInt(text, 10);
    return isNaN(value) ? 0 : value;
  }

  function readStep(step, firstStepNames) {
    var parsed = { id: null, name: null, tag: null, index: -1 };
    step.split(',').filter(nonEmpty).forEach(function (part) {
      var pair = splitKeyValue(part, '=');
      if (pair.length < 2) return;
      var key = pair[0].toLowerCase();
      if (key === 'id' && firstStepNames) {
        parsed.id = pair[1];
        parsed.index = -1;
      } else if (key === 'name' && firstStepNames) {
        parsed.name = pair[1];
        if (parsed.index < 0) parsed.index = 0;
      } else if (key === 'tagname') {
        parsed.tag = pair[1];
        if (parsed.index < 0) parsed.index = 0;
      } else if (key === 'index') {
        parsed.index = readIndex(pair[1]);
      }
    });
    return parsed;
  }

  function pick(candidates, index) {
    if (!candidates || index < 0 || index >= candidates.length) return null;
    var candidate = candidates[index];
    return candidate && candidate.nodeType === 1 ? candidate : null;
  }

  function queryPath(doc, path) {
    if (!doc || doc.nodeType !== 9 || typeof path !== 'string' || !path) return null;
    var steps = path.split('/').filter(nonEmpty);
    if (!steps.length) return null;
    var current = null;
    for (var i = 0; i < steps.length; ++i) {
      var step = readStep(steps[i], true);
      if (step.id === null && step.name === null && step.tag === null && step.index < 0) return null;
      if (step.id !== null) {
        if (current) return null;
        current = doc.getElementById(step.id);
      } else if (step.name !== null) {
        if (current) return null;
        current = pick(doc.getElementsByName(step.name), step.index);
      } else if (step.tag === null) {
        current = pick(current ? current.children : doc.childNodes, step.index);
      } else {
        current = pick((current || doc).getElementsByTagName(step.tag), step.index);
      }
      if (!current) return null;
    }
    return current;
  }

  function queryPathFrom(element, path) {
    if (!element || element.nodeType !== 1) return null;
    if (typeof path !== 'string' || !path) return element;
    var steps = path.split('/').filter(nonEmpty);
    var current = element;
    for (var i = 0; i < steps.length; ++i) {
      var step = readStep(steps[i], false);
      if (step.tag !== null) current = pick(current.getElementsByTagName(step.tag), step.index);
      else if (step.index >= 0) current = pick(current.children, step.index);
      else return null;
      if (!current) return null;
    }
    return current;
  }

  // Frames of another origin give nothing.
  function frameDocument(doc, path) {
    var frame = queryPath(doc, path);
    if (!frame || !/^i?frame$/i.test(frame.tagName)) return null;
    try {
      return frame.contentDocument || null;
    } catch (e) {
      return null;
    }
  }

  // The whole class attribute, without regard to case: "a b" matches
  // neither "a" nor "b". The start element itself first, then its subtree
  // in document order.
  function findByClass(start, name) {
    if (!start || start.nodeType !== 1 || typeof name !== 'string') return null;
    var wanted = name.toLowerCase();
    var walker = start.ownerDocument.createTreeWalker(start, 1 /* elements */);
    for (var node = start; node; node = walker.nextNode()) {
      var value = node.getAttribute('class');
      if (value !== null && value.toLowerCase() === wanted) return node;
    }
    return null;
  }

  function childElement(element, n) {
    if (!element || element.nodeType !== 1 || typeof n !== 'number') return null;
    return pick(element.children, n);
  }

  function injectScript(doc, text, inline) {
    if (!doc || doc.nodeType !== 9 || typeof text !== 'string' || !text) return false;
    var body = queryPath(doc, 'TagName=body');
    if (!body) return false;
    var script = doc.createElement('script');
    script.type = 'text/javascript';
    script.defer = true;
    script.setAttribute('data-folivex-own', '');
    if (inline) script.text = text;
    else script.src = text;
    body.appendChild(script);
    return true;
  }

  // --- Filling the program's markup ---------------------------------------

  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }

  // {{PICTURE}} becomes the picture's address and {{VALUE}} the value as a
  // script string, both escaped for an attribute.
  function fill(template, picture, value) {
    return template.split('{{PICTURE}}').join(escapeHtml(picture || ''))
      .split('{{VALUE}}').join(escapeHtml(JSON.stringify(String(value))));
  }

  function textOf(element) {
    return element ? String(element.textContent || '').trim() : '';
  }

  function containsText(text, part) {
    return String(text || '').indexOf(part) >= 0;
  }

  function startsWithNoCase(text, prefix) {
    return prefix.length > 0 && text.slice(0, prefix.length).toLowerCase() === prefix.toLowerCase();
  }

  function markDocument(doc) {
    return frameDocument(doc, 'Id=iframeResult') || doc;
  }

  function hasImportMark() {
    return !!queryPath(markDocument(document), 'id=folivexid');
  }

  function setImportMark() {
    if (hasImportMark()) return true;
    var body = queryPath(markDocument(document), 'TagName=body');
    if (!body) return false;
    quietly(function () { body.insertAdjacentHTML('beforeend', '<div id="folivexid" data-folivex-own></div>'); });
    return true;
  }

  function hasBar(doc) {
    return !!queryPath(doc, 'Id=selectall');
  }

  // --- The program's own controls -------------------------------------------

  // The buttons the program adds, each with the method of window.external
  // its click calls. A real click of the user on one of them (never a
  // script's click) goes to the program over this world's channel with the
  // mark the program gave the page: the program answers that method's call
  // only while the click is being dispatched. Each mark serves one click;
  // the program hands the next one.
  var controls = new WeakMap();
  var controlsMark = '';
  var clickDocuments = [];

  function methodOfControl(element) {
    var called = /external\s*\.\s*(\w+)\s*\(/.exec(element.getAttribute('onclick') || '');
    return called ? called[1] : null;
  }

  // The page's styles reach the program's buttons: a button made
  // transparent and as large as the window, or drawn under a layer that
  // lets clicks through (pointer-events:none, inert), takes a click the
  // user meant for what they see. A click is passed on only when the
  // button looks drawn as the program drew it: whole, opaque, at its
  // picture's own size, and on top at the click's point and at its corners
  // and centre. That is a first filter, no more: the page owns every style
  // and script at the click, and no reading of them can know what the user
  // saw. The program asks the user in a box of its own before it imports.

  // How far inside the button's edges its corners are tried: an edge pixel
  // may round onto the neighbour.
  var kCornerInset = 2;

  // Runs `work` with every box of the document hit by the point tests, as
  // the user's eye sees them: the page's layers that let clicks through
  // hide the button as well. Put back before the page's script runs again.
  function withEveryLayerHittable(doc, work) {
    var sheet = doc.createElement('style');
    sheet.setAttribute('data-folivex-own', '');
    sheet.textContent = '*,*::before,*::after{pointer-events:auto!important}';
    var pinned = [];
    var styled = doc.querySelectorAll('[style]');
    for (var i = 0; i < styled.length; ++i) {
      var style = styled[i].style;
      if (!style || style.getPropertyPriority('pointer-events') !== 'important') continue;
      pinned.push([style, style.getPropertyValue('pointer-events')]);
      style.setProperty('pointer-events', 'auto', 'important');
    }
    var inert = Array.prototype.slice.call(doc.querySelectorAll('[inert]'));
    var inertValues = inert.map(function (element) { return element.getAttribute('inert'); });
    inert.forEach(function (element) { element.removeAttribute('inert'); });
    (doc.head || doc.documentElement).appendChild(sheet);
    try {
      return work();
    } finally {
      sheet.parentNode.removeChild(sheet);
      pinned.forEach(function (entry) { entry[0].setProperty('pointer-events', entry[1], 'important'); });
      inert.forEach(function (element, n) { element.setAttribute('inert', inertValues[n]); });
    }
  }

  // Whether each point of the document's window hits `target` or a box
  // inside it.
  function pointsHit(doc, target, points) {
    return withEveryLayerHittable(doc, function () {
      return points.every(function (point) {
        var hit = doc.elementFromPoint(point[0], point[1]);
        return !!hit && (hit === target || target.contains(hit));
      });
    });
  }

  // Shown at full strength: the element and its ancestors, into the frames
  // around it, neither transparent, nor masked, nor faded by a filter.
  function drawnOpaque(element) {
    for (var node = element; node; ) {
      if (node.nodeType === 9) {
        node = node.defaultView && node.defaultView.frameElement;
        continue;
      }
      if (node.nodeType === 1) {
        var style = node.ownerDocument.defaultView.getComputedStyle(node);
        var mask = style.maskImage || style.webkitMaskImage || 'none';
        if (parseFloat(style.opacity) !== 1 || mask !== 'none' || /opacity\(/.test(style.filter || '')) return false;
      }
      node = node.parentNode;
    }
    return true;
  }

  function seenAsDrawn(control, event) {
    var doc = control.ownerDocument;
    var view = doc.defaultView;
    var style = view.getComputedStyle(control);
    if (style.visibility !== 'visible' || style.transform !== 'none' || !drawnOpaque(control)) return false;
    var box = control.getBoundingClientRect();
    if (control.tagName === 'IMG' &&
        (Math.abs(box.width - control.naturalWidth) > 1 || Math.abs(box.height - control.naturalHeight) > 1))
      return false;
    if (box.width <= 2 * kCornerInset || box.height <= 2 * kCornerInset) return false;
    var left = box.left + kCornerInset, right = box.right - kCornerInset;
    var top = box.top + kCornerInset, bottom = box.bottom - kCornerInset;
    var points = [[event.clientX, event.clientY], [left, top], [right, top], [left, bottom], [right, bottom],
                  [(left + right) / 2, (top + bottom) / 2]];
    // The same points through each frame of the page's own up to the top.
    for (var target = control; ; ) {
      if (!pointsHit(doc, target, points)) return false;
      var frame = view.frameElement;
      if (!frame) return true;
      var at = frame.getBoundingClientRect();
      var dx = at.left + frame.clientLeft, dy = at.top + frame.clientTop;
      points = points.map(function (point) { return [point[0] + dx, point[1] + dy]; });
      target = frame;
      doc = frame.ownerDocument;
      view = doc.defaultView;
    }
  }

  function controlClicked(event) {
    if (!event.isTrusted || !controlsMark) return;
    var method = null, control = null;
    for (var node = event.target; node && !method; node = node.parentNode) {
      method = controls.get(node) || null;
      if (method) control = node;
    }
    var handlers = window.webkit && window.webkit.messageHandlers;
    var channel = handlers && handlers.folivexGesture;
    if (!method || !channel) return;
    // The page's click goes on as the page's; the button's own call finds
    // the gate shut.
    if (!quietly(function () { return seenAsDrawn(control, event); })) return;
    var mark = controlsMark;
    controlsMark = '';
    channel.postMessage(JSON.stringify({ mark: mark, method: method }));
    // After the page's own handlers of this click have run.
    setTimeout(function () {
      channel.postMessage(JSON.stringify({ end: mark }));
    }, 0);
  }

  // The program's markup at the place insertAdjacentHTML names, its
  // buttons noted as the program's own.
  function insertControls(node, where, html) {
    var doc = node.ownerDocument;
    var template = doc.createElement('template');
    template.innerHTML = html;
    var fragment = template.content;
    var clickable = fragment.querySelectorAll('[onclick]');
    for (var i = 0; i < clickable.length; ++i) {
      var method = methodOfControl(clickable[i]);
      if (method) controls.set(clickable[i], method);
    }
    if (clickDocuments.indexOf(doc) < 0) {
      clickDocuments.push(doc);
      doc.addEventListener('click', controlClicked, true);
    }
    // One box around it, as the program's own, that a capture of the page
    // leaves out; it takes no room of its own.
    var own = doc.createElement('span');
    own.setAttribute('data-folivex-own', '');
    own.style.display = 'contents';
    own.appendChild(fragment);
    var place = where.toLowerCase();
    if (place === 'beforebegin') node.parentNode.insertBefore(own, node);
    else if (place === 'afterbegin') node.insertBefore(own, node.firstChild);
    else if (place === 'afterend') node.parentNode.insertBefore(own, node.nextSibling);
    else node.appendChild(own);
  }

  // --- The sites ------------------------------------------------------------

  function disposePubmed(doc, a) {
    var injected = false;
    var search = queryPath(doc, 'id=search');
    if (startsWithNoCase(a.url, a.site + '/pubmed') && !startsWithNoCase(a.url, a.site + '/pubmed/advanced') &&
        search && !queryPath(doc, 'id=search2')) {
      insertControls(search, 'beforebegin', a.searchButton);
      injectScript(doc, a.hideSearchScript, true);
      search.style.display = 'none';
    }
    var main = queryPath(doc, 'Id=maincontent');
    if (!main) return injected;
    var kind = main.getAttribute('class') || '';
    if (containsText(kind, 'col nine_col')) {
      var heading = queryPathFrom(main, 'TagName=h1');
      var id = childElement(findByClass(main, 'rprtid'), 1);
      if (!heading || !id) return injected;
      insertControls(heading, 'afterend', fill(a.recordButton, a.recordPicture, textOf(id)));
      return true;
    }
    if (!containsText(kind, 'col seven_col')) return injected;
    var pager = findByClass(main, 'title_and_pager');
    if (!pager) return injected;
    var list = pager.nextElementSibling;
    if (!hasBar(doc)) {
      insertControls(pager, 'afterend', fill(a.bar, a.pagePicture, ''));
      injectScript(doc, a.script, true);
    }
    var records = list ? list.children : [];
    for (var i = 0; i < records.length; ++i) {
      var title = findByClass(records[i], 'title');
      var pmid = textOf(childElement(findByClass(records[i], 'rprtid'), 1));
      if (!title) continue;
      insertControls(title, 'beforeend', fill(a.recordButton, a.recordPicture, pmid));
      injected = true;
    }
    return injected;
  }

  function disposeCnki(doc, a) {
    var frame = frameDocument(doc, 'Id=iframeResult');
    var body = frame && queryPath(frame, 'TagName=body');
    var savePoint = findByClass(body, 'SavePoint');
    if (!savePoint || findByClass(savePoint, 'folivexImportSelectItem')) return false;
    insertControls(savePoint, 'beforeend', fill(a.pageButton, a.pagePicture, '0'));
    var rows = childElement(findByClass(body, 'GridTableContent'), 0);
    var injected = false;
    for (var row = 1; rows && row < rows.children.length; ++row) {
      var cell = childElement(rows.children[row], 1);
      if (!cell) continue;
      insertControls(cell, 'beforeend', fill(a.recordButton, a.recordPicture, row));
      injected = true;
    }
    return injected;
  }

  function disposeGoogle(doc, a) {
    var list = queryPath(doc, 'Id=gs_ccl');
    if (!list) return false;
    if (!hasBar(doc)) {
      insertControls(list, 'afterbegin', fill(a.bar, a.pagePicture, ''));
      injectScript(doc, a.script, true);
    }
    var injected = false;
    var items = list.children;
    for (var i = 0, n = 0; i < items.length; ++i) {
      var title = findByClass(items[i], 'gs_rt');
      if (!title) continue;
      ++n;
      insertControls(title, 'afterbegin', a.checkBox.split('{{VALUE}}').join(escapeHtml(String(n))));
      insertControls(title, 'beforeend', fill(a.recordButton, a.recordPicture, n));
      injected = true;
    }
    return injected;
  }

  function disposeWebOfScience(doc, a) {
    var body = queryPath(doc, 'TagName=body');
    var kind = (body && body.getAttribute('class')) || '';
    if (containsText(kind, 'NEWsummaryPage')) {
      var block = childElement(queryPath(doc, 'Id=records_chunks'), 1);
      if (!block) return false;
      if (!hasBar(doc)) {
        insertControls(block, 'beforebegin', fill(a.bar, a.pagePicture, ''));
        injectScript(doc, a.script, true);
      }
      [block, block.nextElementSibling].forEach(function (part) {
        var records = childElement(part, 0);
        for (var i = 0; records && i < records.children.length; ++i) {
          var record = records.children[i];
          var small = findByClass(record, 'smallV110');
          var id = record.getAttribute('id');
          if (!small || id === null) continue;
          var cut = id.indexOf('_');
          insertControls(small, 'afterend', fill(a.recordButton, a.recordPicture, cut < 0 ? id : id.slice(cut + 1)));
        }
      });
      return true;
    }
    if (!containsText(kind, 'NEWfullRecord')) return false;
    var cell = childElement(childElement(childElement(queryPath(doc, 'Id=FullRecDataTable'), 0), 1), 0);
    if (!cell) return false;
    insertControls(cell, 'beforeend', fill(a.fullButton, a.recordPicture, 'detail'));
    return true;
  }

  // --- Watching the page ---------------------------------------------------

  var watcher = null;

  // Tells the program once the page's body has stopped changing for a
  // moment, so that lists a page fills by script get their buttons.
  function watch(quietMilliseconds) {
    if (watcher || !document.body || typeof MutationObserver !== 'function') return false;
    var handlers = window.webkit && window.webkit.messageHandlers;
    var channel = handlers && handlers.folivexPage;
    if (!channel) return false;
    var timer = 0;
    watcher = new MutationObserver(function () {
      if (document.getElementById('folivexid')) {
        watcher.disconnect();
        return;
      }
      clearTimeout(timer);
      timer = setTimeout(function () {
        channel.postMessage('changed');
      }, quietMilliseconds);
    });
    watcher.observe(document.body, { childList: true, subtree: true });
    return true;
  }

  // The program's own changes are no news.
  function quietly(work) {
    try {
      return work();
    } finally {
      if (watcher) watcher.takeRecords();
    }
  }

  // --- The imports ----------------------------------------------------------

  // The form's fields as the browser would post them
  // (application/x-www-form-urlencoded), with the button that submitted it.
  function formText(form, submitter) {
    var data;
    try {
      data = submitter ? new FormData(form, submitter) : new FormData(form);
    } catch (e) {
      data = new FormData(form);
    }
    return new URLSearchParams(data).toString();
  }

  // The address a form posts to, as the browser resolves it: read through
  // the prototype, as a field named "action" would hide the property.
  var formActionOf = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'action').get;
  function postedAction(form, submitter) {
    if (submitter && submitter.hasAttribute && submitter.hasAttribute('formaction')) return submitter.formAction;
    return formActionOf.call(form);
  }

  // Whether the form holds the program's export marker of this click: the
  // hidden fromby=self field carrying the click's own random mark.
  function carriesMark(form, mark) {
    if (typeof mark !== 'string' || mark === '') return false;
    var inputs = form.getElementsByTagName('input');
    for (var i = 0; i < inputs.length; ++i)
      if (inputs[i].getAttribute('data-folivex-export') === mark) return true;
    return false;
  }

  // Clicks the element; a form that the click submits while it carries the
  // marker of this click is stopped and comes back as {text, action}, so
  // that the program posts it itself. Only this click is watched: the
  // site's own buttons post as they always do.
  function clickCatchingSubmit(element, mark) {
    if (!element || element.nodeType !== 1 || typeof element.click !== 'function') return null;
    var doc = element.ownerDocument;
    var caught = null;
    var listener = function (event) {
      var form = event.target;
      if (!form || form.tagName !== 'FORM' || !carriesMark(form, mark)) return;
      var submitter = event.submitter || null;
      event.preventDefault();
      event.stopImmediatePropagation();
      caught = { text: formText(form, submitter), action: postedAction(form, submitter) };
    };
    doc.addEventListener('submit', listener, true);
    try {
      element.click();
    } finally {
      doc.removeEventListener('submit', listener, true);
    }
    return caught;
  }

  // The top document's form that carries the marker of this click, as the
  // browser posts it when the page's script submits it itself
  // (form.submit(): no submit event, no button): {text, action}; null
  // without one.
  function markedForm(mark) {
    var forms = document.querySelectorAll("form");
    for (var i = 0; i < forms.length; ++i)
      if (carriesMark(forms[i], mark)) return { text: formText(forms[i], null), action: postedAction(forms[i], null) };
    return null;
  }

  var functions = {
    QueryHtmlElementPath: function (doc, path) {
      return handleOf(queryPath(nodeOf(doc), path));
    },
    QueryHtmlElementPathFrom: function (element, path) {
      return handleOf(queryPathFrom(nodeOf(element), path));
    },
    GetFrameDocumentAtPath: function (doc, path) {
      return handleOf(frameDocument(nodeOf(doc), path));
    },
    FindElementByClass: function (element, name) {
      return handleOf(findByClass(nodeOf(element), name));
    },
    GetChildElement: function (element, n) {
      return handleOf(childElement(nodeOf(element), n));
    },
    InjectPageScript: function (doc, text, inline) {
      return injectScript(nodeOf(doc), text, !!inline);
    },
    OuterHtml: function (element) {
      var node = nodeOf(element);
      return node && node.nodeType === 1 ? node.outerHTML : null;
    },
    DocumentTitle: function () {
      return String(document.title || '');
    },
    ElementValue: function (element) {
      var node = nodeOf(element);
      return node && node.nodeType === 1 && typeof node.value === 'string' ? node.value : null;
    },
    DocumentUrl: function (doc) {
      var node = nodeOf(doc);
      return node && node.nodeType === 9 ? node.URL : null;
    },
    HasImportMark: function () {
      return hasImportMark();
    },
    SetImportMark: function () {
      return setImportMark();
    },
    ElementChecked: function (element) {
      var node = nodeOf(element);
      return !!(node && node.nodeType === 1 && node.tagName === 'INPUT' && node.type === 'checkbox' && node.checked);
    },
    ElementAttribute: function (element, name) {
      var node = nodeOf(element);
      return node && node.nodeType === 1 && typeof name === 'string' ? node.getAttribute(name) : null;
    },
    // The program's own markup (never page text) into an element.
    InsertHtml: function (element, where, html) {
      var node = nodeOf(element);
      if (!node || node.nodeType !== 1 || typeof html !== 'string') return false;
      quietly(function () { node.insertAdjacentHTML(where, html); });
      return true;
    },
    RemoveElement: function (element) {
      var node = nodeOf(element);
      if (!node || node.nodeType !== 1 || !node.parentNode) return false;
      quietly(function () { node.parentNode.removeChild(node); });
      return true;
    },
    // <DIV id="importids" value="..."> at the start of the body, the value
    // set as an attribute (no markup is made of it); the body's markup after.
    InsertImportIds: function (doc, value) {
      var body = queryPath(nodeOf(doc), 'TagName=body');
      if (!body || typeof value !== 'string') return null;
      var ids = body.ownerDocument.createElement('DIV');
      ids.setAttribute('id', 'importids');
      ids.setAttribute('value', value);
      quietly(function () { body.insertBefore(ids, body.firstChild); });
      return body.outerHTML;
    },
    ClickCatchingSubmit: function (element, mark) {
      return clickCatchingSubmit(nodeOf(element), mark);
    },
    MarkedForm: markedForm,
    // The mark a real click on one of the program's buttons carries next.
    SetControlsMark: function (mark) {
      if (typeof mark !== 'string') return false;
      controlsMark = mark;
      return true;
    },
    // A page changed once is not changed again, and a change comes with its
    // mark in the same step: a call the program gave up waiting for may
    // still run after the program has tried again.
    Dispose: function (site, a) {
      var disposals = { pubmed: disposePubmed, cnki: disposeCnki, google: disposeGoogle, wos: disposeWebOfScience };
      if (!disposals.hasOwnProperty(site) || !a || typeof a !== 'object') return false;
      if (typeof a.controlsMark === 'string' && a.controlsMark) controlsMark = a.controlsMark;
      if (hasImportMark()) return false;
      return quietly(function () {
        var injected = disposals[site](document, a);
        if (injected) setImportMark();
        return injected;
      });
    },
    Watch: watch
  };

  return {
    call: function (name, args) {
      if (!functions.hasOwnProperty(name)) return null;
      var result = functions[name].apply(null, args || []);
      return result === undefined ? null : result;
    }
  };
})();
