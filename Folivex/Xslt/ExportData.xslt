<?xml version="1.0" encoding="UTF-8"?>
<!-- The record preview in the concise and the detailed output format, from
     the export document:
       <EXPORTDATA FORMAT="{guid}" NAME="format name">
         <RECORD ID NUMBER TYPE TYPENAME>
           <FIELD ID NAME>value</FIELD><TEXT>punctuation</TEXT>...
         </RECORD>
       </EXPORTDATA>
     The concise output reads as the reference itself; the detailed output
     shows each field under its caption. The preview applies its own font
     (a style sheet of the view), so the sizes here are only the first look. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fx="http://www.folivex.cn/exlst/folivex" exclude-result-prefixes="fx">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>
  <!-- The page kind's content policy, handed in by the program. -->
  <xsl:param name="OutsidePagePolicy"/>

  <xsl:variable name="detailed" select="translate(/EXPORTDATA/@FORMAT, 'abcdef', 'ABCDEF') = '{AB2BF8F7-0C7F-4ABD-8B5D-EFB377605BB0}'"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta http-equiv="Content-Security-Policy" content="{$OutsidePagePolicy}"/>
        <title><xsl:value-of select="EXPORTDATA/@NAME"/></title>
        <style>
          body { margin: 10px 14px; color: #222; background: #fff; line-height: 1.6;
                 font-family: "<xsl:value-of select="fx:GetFont('Name')"/>", "WenQuanYi Zen Hei", sans-serif;
                 font-size: <xsl:value-of select="fx:GetFont('Size')"/>px; }
          .format { color: #6a7885; font-size: 0.85em; border-bottom: 1px solid #dde3e8; margin-bottom: 8px; }
          .reference { margin: 0 0 10px 0; }
          table.fields { border-collapse: collapse; }
          table.fields td { vertical-align: top; padding: 2px 6px; }
          table.fields td.caption { color: #3c5a78; white-space: nowrap; text-align: right; }
        </style>
      </head>
      <body>
        <div class="format"><xsl:value-of select="EXPORTDATA/@NAME"/></div>
        <xsl:for-each select="EXPORTDATA/RECORD">
          <xsl:choose>
            <xsl:when test="$detailed">
              <table class="fields">
                <tr><td class="caption">类型：</td><td><xsl:value-of select="@TYPENAME"/></td></tr>
                <xsl:for-each select="FIELD[normalize-space(.) != '']">
                  <tr>
                    <td class="caption"><xsl:value-of select="@NAME"/>：</td>
                    <td class="{@ID}"><xsl:value-of select="."/></td>
                  </tr>
                </xsl:for-each>
              </table>
            </xsl:when>
            <xsl:otherwise>
              <p class="reference">
                <xsl:if test="@NUMBER"><xsl:value-of select="@NUMBER"/>. </xsl:if>
                <xsl:for-each select="FIELD|TEXT">
                  <xsl:choose>
                    <xsl:when test="self::FIELD"><span class="{@ID}" title="{@NAME}"><xsl:value-of select="."/></span></xsl:when>
                    <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
                  </xsl:choose>
                </xsl:for-each>
              </p>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
