#!/bin/sh
# Draws the feature tips' pictures into program/image/tip (ImageMagick and
# the WenQuanYi font; run by hand when a text changes, the pictures are kept
# in the repository). Each is a callout on magenta, the see-through colour
# of the tip windows, whose arrow points up at its control (left for the
# vertical ones); the link "我知道了" is the window's own, bottom right.
set -e
out="$(dirname "$0")/program/image/tip"
font=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
fill='#FFF9E1'
edge='#8B5220'
draw() { # name vertical title text
  if [ "$2" = 1 ]; then
    w=262; h=104; box="roundrectangle 12,0 261,103 8,8"; arrow="polygon 13,22 0,32 13,42"; x=26
  else
    w=250; h=116; box="roundrectangle 0,12 249,115 8,8"; arrow="polygon 22,13 32,0 42,13"; x=14
  fi
  if [ "$2" = 1 ]; then top=12; else top=24; fi
  convert -size ${w}x${h} xc:'#FF00FF' +antialias \
    -fill "$fill" -stroke "$edge" -strokewidth 1 -draw "$box" -draw "$arrow" \
    -stroke "$fill" -draw "line $( [ "$2" = 1 ] && echo '12,23 12,41' || echo '23,12 41,12')" \
    -antialias -stroke none -font "$font" \
    -fill "$edge" -pointsize 15 -annotate +$x+$((top + 14)) "$3" \
    -fill '#404040' -pointsize 12 -annotate +$x+$((top + 38)) "$4" \
    -type palette -compress None BMP3:"$out/$1.bmp"
}
draw LiterSearch 0 "在线检索" "在这里检索PubMed、CNKI等数据库，
结果可直接保存到文献库。"
draw OpenDB 0 "打开数据库" "点击打开其他文献数据库，
下拉列表中是最近用过的数据库。"
draw FullTextTranslate 0 "全文翻译" "选中题录后，在这里翻译
它的全文。"
draw Note 0 "笔记" "为选中的题录记下自己的笔记，
笔记随题录一起保存。"
draw CustomLocalSearch 0 "自定义检索" "保存常用的检索条件，
以后一点即可再次检索。"
draw Product 0 "产品推荐" "更多医学文献工具，
在这里了解。"
draw ClassLabel 0 "分类标签" "给题录贴上标签，
按标签快速整理文献。"
draw Advance 1 "高级功能" "点击这里显示或隐藏
更多的文献管理功能。"
draw Browse 1 "浏览检索" "在网页中直接检索数据库，
选中的结果一键导入。"
draw Dir 0 "目录" "选择导入结果保存到的目录。"
