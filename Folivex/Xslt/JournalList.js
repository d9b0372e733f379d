// The journal article page's functions, called by the program.

// The ids of the ticked articles, each followed by a comma.
function getSelectIds() {
  var ids = '';
  var boxes = document.querySelectorAll('input.jl-check');
  for (var i = 0; i < boxes.length; ++i)
    if (boxes[i].checked) ids += boxes[i].getAttribute('data-id') + ',';
  return ids;
}

// Ticks (true) or clears (false) every article.
function checkAll(on) {
  var boxes = document.querySelectorAll('input.jl-check');
  for (var i = 0; i < boxes.length; ++i) boxes[i].checked = !!on;
}
