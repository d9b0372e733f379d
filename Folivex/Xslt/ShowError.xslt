<?xml version="1.0" encoding="UTF-8"?>
<!-- The error page of the program's own pages: the message and the address
     that failed, from <ROOT><ERROR URL="...">message</ERROR></ROOT>. -->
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
        <title>无法显示页面</title>
        <style>
          body { margin: 0; background: #f4f6f8; color: #333;
                 font-family: "<xsl:value-of select="fx:GetFont('Name')"/>", "WenQuanYi Zen Hei", sans-serif;
                 font-size: <xsl:value-of select="fx:GetFont('Size')"/>px; }
          .box { margin: 40px auto; max-width: 640px; background: #fff; border: 1px solid #d6dde3;
                 border-top: 4px solid #c0392b; padding: 20px 28px; }
          h1 { font-size: 1.3em; margin: 0 0 12px 0; color: #c0392b; }
          .message { font-size: 1.05em; line-height: 1.6; word-break: break-all; }
          .url { margin-top: 16px; color: #777; font-size: 0.85em; word-break: break-all; }
        </style>
      </head>
      <body>
        <div class="box">
          <h1>无法显示页面</h1>
          <xsl:for-each select="ROOT/ERROR">
            <div class="message"><xsl:value-of select="."/></div>
            <div class="url">地址：<xsl:value-of select="@URL"/></div>
          </xsl:for-each>
        </div>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
