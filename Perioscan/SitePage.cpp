/*
 * Runs one named function inside the shown page and hands its result back as a JSON value.
 * CallSitePage builds a single script text: a guard that defines the helper where the page has
 * none yet, then a call whose name and arguments are written in as JSON literals. In the page, the
 * call is looked up in a table of functions, which find their elements by path and read, fill or
 * click them. The answer is turned into JSON text there and parsed again here. The helper keeps no
 * state between calls; what lasts is what a function changed in the page.
 */
#include "Perioscan/SitePage.h"

#include "SRC/PageElements.h"

#include <memory>

#include <json/json.h>

namespace Perioscan {

namespace {

// In a path such as "Id=a/TagName=td,index=2" the first step takes the first element with id "a",
// the second the third "td" below it. Parts without a key before "=" and unknown keys are ignored,
// an unreadable index counts as 0, and a step without conditions matches every element. PageLink
// compares whole numbers of up to nine digits: it clicks the link whose number is asked for, else
// reports the first number that is not a link. PrepareExport takes its field list between two
// clicks on "All", so the list reflects the first click. The literal ends at its "js" delimiter,
// which the script must not contain.
constexpr const char* kHelper = R"js(
var perioscanPage = (function () {
  'use strict';

  function nonEmpty(text) {
    return text.length > 0;
  }

  function readStep(step) {
    var parsed = { id: null, name: null, tag: null, index: 0 };
    step.split(',').filter(nonEmpty).forEach(function (part) {
      var at = part.indexOf('=');
      if (at <= 0) return;
      var key = part.slice(0, at).trim().toLowerCase();
      var value = part.slice(at + 1);
      if (key === 'id') parsed.id = value;
      else if (key === 'name') parsed.name = value;
      else if (key === 'tagname') parsed.tag = value.toLowerCase();
      else if (key === 'index') parsed.index = parseInt(value, 10) || 0;
    });
    return parsed;
  }

  function matches(element, step) {
    if (step.id !== null && element.id !== step.id) return false;
    if (step.name !== null && element.getAttribute('name') !== step.name) return false;
    if (step.tag !== null && element.tagName.toLowerCase() !== step.tag) return false;
    return true;
  }

  // A document or an element, and a path: the element the path leads to.
  function findHtmlElement(start, path) {
    if (!start || (start.nodeType !== 1 && start.nodeType !== 9) || typeof path !== 'string') return null;
    var steps = path.split('/').filter(nonEmpty);
    if (!steps.length) return null;
    var current = start;
    for (var i = 0; i < steps.length && current; ++i) {
      var step = readStep(steps[i]);
      var found = null;
      var seen = 0;
      var all = current.getElementsByTagName('*');
      for (var k = 0; k < all.length; ++k) {
        if (!matches(all[k], step)) continue;
        if (seen++ === step.index) {
          found = all[k];
          break;
        }
      }
      current = found;
    }
    return current;
  }

  // The document of the frame at the path, when it is of the page's origin.
  function findFrameDocument(doc, path) {
    var frame = findHtmlElement(doc, path);
    if (!frame || !/^i?frame$/i.test(frame.tagName)) return null;
    try {
      var inner = frame.contentDocument;
      if (!inner || inner.location.origin !== doc.location.origin) return null;
      return inner;
    } catch (e) {
      return null;
    }
  }

  function wholeNumber(text) {
    text = String(text || '').trim();
    return /^[0-9]{1,9}$/.test(text) ? parseInt(text, 10) : null;
  }

  function setText(element, text) {
    if ('value' in element) element.value = text;
    else element.textContent = text;
  }

  var functions = {
    FillSearch: function (expression, beginYear, endYear) {
      if (typeof expression !== 'string' || typeof beginYear !== 'number' || typeof endYear !== 'number')
        return 'arguments';
      var field = findHtmlElement(document, 'Id=Pso_Ext1_Textfield');
      if (!field) field = findHtmlElement(findFrameDocument(document, 'Id=fulliframe'), 'Id=Pso_Ext1_Textfield');
      if (!field) return 'Pso_Ext1_Textfield';
      var begin = document.getElementById('Pso_Ext1_BeginYear');
      var end = document.getElementById('Pso_Ext1_EndYear');
      if (!begin) return 'Pso_Ext1_BeginYear';
      if (!end) return 'Pso_Ext1_EndYear';
      setText(field, expression);
      begin.value = String(beginYear);
      end.value = String(endYear);
      return '';
    },
    TraceText: function () {
      var trace = findHtmlElement(document, 'Id=trace');
      return trace ? String(trace.textContent || '') : null;
    },
    PageLink: function (page) {
      var ndo = findHtmlElement(document, 'id=ndo');
      if (!ndo) return { missing: 'ndo' };
      var pages = null;
      for (var i = 0; i < ndo.children.length && !pages; ++i)
        if (ndo.children[i].className === 'pages') pages = ndo.children[i];
      if (!pages) return { missing: 'pages' };
      var shown = null;
      for (var k = 0; k < pages.children.length; ++k) {
        var child = pages.children[k];
        var number = wholeNumber(child.textContent);
        var link = child.tagName.toLowerCase() === 'a';
        if (number === page && link) {
          child.click();
          return { clicked: true };
        }
        if (number !== null && !link && shown === null) shown = number;
      }
      return { shown: shown };
    },
    PrepareExport: function () {
      var all = findHtmlElement(document, 'Id=All');
      if (!all) return { missing: 'All' };
      var form = document.forms.namedItem('DownForm');
      if (!form) return { missing: 'DownForm' };
      all.click();
      var assigned = { Type: '6', Prev: '0', Next: '1' };
      for (var name in assigned) {
        var field = form.elements.namedItem(name);
        if (!field || !('value' in field)) return { missing: 'DownForm.' + name };
        field.value = assigned[name];
      }
      var fields = [];
      new FormData(form).forEach(function (value, key) {
        if (typeof value === 'string') fields.push([key, value]);
      });
      all.click();
      return { fields: fields, charset: String(document.characterSet || '') };
    },
    SubmitExport: function (action, fields, charset) {
      if (typeof action !== 'string' || !Array.isArray(fields) || typeof charset !== 'string') return false;
      var body = document.body || document.documentElement;
      if (!body) return false;
      var form = document.createElement('form');
      form.method = 'post';
      form.action = action;
      if (charset) form.acceptCharset = charset;
      fields.forEach(function (pair) {
        var input = document.createElement('input');
        input.type = 'hidden';
        input.name = String(pair[0]);
        input.value = String(pair[1]);
        form.appendChild(input);
      });
      body.appendChild(form);
      form.submit();
      return true;
    },
    ExportFields: function () {
      var frameDocument = findFrameDocument(document, 'TagName=frame');
      if (!frameDocument) return { missing: 'frame' };
      var radio = findHtmlElement(frameDocument, 'Name=radio3');
      if (!radio) return { missing: 'radio3' };
      radio.click();
      var values = {};
      var names = ['No', 'WXID', 'Class', 'Flag'];
      for (var i = 0; i < names.length; ++i) {
        var element = findHtmlElement(frameDocument, 'Name=' + names[i]);
        if (!element) return { missing: names[i] };
        values[names[i]] = String(element.getAttribute('value') || '');
      }
      return values;
    }
  };

  return {
    call: function (name, args) {
      if (!functions.hasOwnProperty(name)) return null;
      try {
        var result = functions[name].apply(null, Array.isArray(args) ? args : []);
        return result === undefined ? null : result;
      } catch (e) {
        return { failed: String(e) };
      }
    }
  };
})();
)js";

// Writes a value as JSON that can stand directly in script source: the string TraceText comes out
// with its quotes, and quotes or backslashes inside a text are escaped, so a text cannot end its
// own literal early.
std::string WriteJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole value on one line, without breaks or padding.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace

// For "PageLink" with the arguments [3] the script ends in perioscanPage.call("PageLink", [3]),
// and an answer of {"clicked":true} becomes an object with that member. Arguments that are not an
// array reach the function as an empty list. A result can be present and still mean failure: an
// unknown function name gives a JSON null, and an exception thrown in the page gives an object
// with the member "failed". Callers have to look inside the value as well as test that there is
// one.
std::optional<Json::Value> CallSitePage(wxWebView* view, const std::string& function, const Json::Value& arguments,
                                        std::chrono::milliseconds wait)
{
    // The helper's "var" lands in its world's global object once per page.
    const std::string script = std::string("if (typeof perioscanPage === 'undefined') {\n") + kHelper +
                               "\n}\nJSON.stringify(perioscanPage.call(" + WriteJson(Json::Value(function)) + ", " +
                               WriteJson(arguments) + "));";
    // The page turns its result into text first, so that strings, objects and null all come back
    // in the same form, as one string.
    const std::optional<std::string> text = EvaluateInHelperWorld(view, script, wait);
    // No text means that the evaluation itself gave nothing; errors the helper caught arrive as
    // text and go on to the parser.
    if (!text)
        return std::nullopt;
    Json::CharReaderBuilder builder;
    // The builder hands over a new reader that the caller owns, hence the unique_ptr.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    // The parser wants a place for its messages; they are dropped, as the caller learns only that
    // there is no value.
    std::string errors;
    if (!reader->parse(text->data(), text->data() + text->size(), &value, &errors))
        return std::nullopt;
    return value;
}

} // namespace Perioscan
