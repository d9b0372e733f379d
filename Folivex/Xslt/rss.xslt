<?xml version="1.0" encoding="UTF-8"?>
<!-- A feed item: <ROOT><TEMPLATE>view style</TEMPLATE><RECORD TITLE LINK
     PUB_DATE AUTHOR>description</RECORD></ROOT>. The description is the
     feed's own HTML; the page runs no script (the policy below, which the
     program adds again in any case). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fx="http://www.folivex.cn/exlst/folivex" exclude-result-prefixes="fx">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>
  <!-- The page kind's content policy, handed in by the program. -->
  <xsl:param name="OutsidePagePolicy"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta http-equiv="Content-Security-Policy" content="{$OutsidePagePolicy}"/>
        <title><xsl:value-of select="ROOT/RECORD/@TITLE"/></title>
        <style>
          body { margin: 0; padding: 16px 24px; color: #222; background: #fff;
                 font-family: "<xsl:value-of select="fx:GetFont('Name')"/>", "WenQuanYi Zen Hei", sans-serif;
                 font-size: <xsl:value-of select="fx:GetFont('Size')"/>px;
                 font-weight: <xsl:value-of select="fx:GetFont('Bold')"/>;
                 font-style: <xsl:value-of select="fx:GetFont('Italic')"/>; }
          h1 { font-size: 1.4em; margin: 0 0 8px 0; line-height: 1.4; }
          h1 a { color: #1a4f8b; text-decoration: none; }
          .meta { color: #777; font-size: 0.85em; border-bottom: 1px solid #e3e3e3;
                  padding-bottom: 8px; margin-bottom: 14px; }
          .meta span { margin-right: 18px; }
          .content { line-height: 1.7; word-wrap: break-word; }
          .content img { max-width: 100%; }
          .style-1 .content { font-size: 0.9em; }
        </style>
      </head>
      <body class="style-{ROOT/TEMPLATE}">
        <xsl:apply-templates select="ROOT/RECORD"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="RECORD">
    <h1>
      <xsl:choose>
        <xsl:when test="starts-with(@LINK, 'http://') or starts-with(@LINK, 'https://')">
          <a href="{@LINK}" target="_blank"><xsl:value-of select="@TITLE"/></a>
        </xsl:when>
        <xsl:otherwise><xsl:value-of select="@TITLE"/></xsl:otherwise>
      </xsl:choose>
    </h1>
    <div class="meta">
      <span>发布时间：<xsl:value-of select="@PUB_DATE"/></span>
      <xsl:if test="string(@AUTHOR)"><span>作者：<xsl:value-of select="@AUTHOR"/></span></xsl:if>
    </div>
    <div class="content"><xsl:value-of select="." disable-output-escaping="yes"/></div>
  </xsl:template>
</xsl:stylesheet>
