<?xml version="1.0" encoding="UTF-8"?>
<!-- The journal article page: <LiteraturelList pubdate quilleturl><Literature id>
     <Title/><Author/><Source/><Abstract/><Url/></Literature>..</LiteraturelList>
     from the journal service. Every value is written as text; a link is made
     only of an http(s) address, and the page's one script is
     "JournalList.js" (getSelectIds, checkAll). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>
  <xsl:param name="ProgramPagePolicy"/>

  <xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>
  <xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta http-equiv="Content-Security-Policy" content="{$ProgramPagePolicy}"/>
        <title>期刊抢先读</title>
        <style>
          body { font-family: "WenQuanYi Zen Hei", sans-serif; font-size: 13px; margin: 0; padding: 4px 12px; color: #222; }
          .jl-item { padding: 6px 0; border-bottom: 1px solid #e4e8ee; }
          .jl-title { font-weight: bold; color: #1a4f8b; }
          .jl-meta { color: #5d6b7a; margin-left: 22px; }
          .jl-abstract { margin: 2px 0 0 22px; color: #444; }
        </style>
        <script src="JournalList.js"></script>
      </head>
      <body>
        <xsl:apply-templates select="*/Literature"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="Literature">
    <div class="jl-item">
      <label>
        <input type="checkbox" class="jl-check" data-id="{@id}"/>
        <xsl:choose>
          <xsl:when test="starts-with(translate(normalize-space(Url), $upper, $lower), 'http://')
                          or starts-with(translate(normalize-space(Url), $upper, $lower), 'https://')">
            <a class="jl-title" href="{normalize-space(Url)}"><xsl:value-of select="Title"/></a>
          </xsl:when>
          <xsl:otherwise>
            <span class="jl-title"><xsl:value-of select="Title"/></span>
          </xsl:otherwise>
        </xsl:choose>
      </label>
      <div class="jl-meta">
        <xsl:value-of select="Author"/>
        <xsl:if test="normalize-space(Source)"><xsl:text>　</xsl:text><xsl:value-of select="Source"/></xsl:if>
      </div>
      <xsl:if test="normalize-space(Abstract)">
        <div class="jl-abstract"><xsl:value-of select="Abstract"/></div>
      </xsl:if>
    </div>
  </xsl:template>
</xsl:stylesheet>
