"""Writes the Japanese guide as a page a browser opens, for the Windows zip
and installer: guide_html.py GUIDE.md OUT.html. The pictures it shows lie
beside the page: the window as screenshot.png, the viewer's under their own
names."""
import re
import sys

import markdown

text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r"\]\([^)]*screenshot[^)]*\.png\)", "](screenshot.png)", text)
text = re.sub(r"\]\((?:\.\./)+([^)/]*\.png)\)", r"](\1)", text)  # the viewer's pictures
body = markdown.markdown(text, extensions=["tables", "fenced_code"])
page = ('<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8">'
        "<title>NOLVARファイル変換ユーティリティ 使い方</title></head>\n<body>\n"
        + body + "\n</body></html>\n")
open(sys.argv[2], "w", encoding="utf-8", newline="\r\n").write(page)
