<?xml version="1.0" encoding="UTF-8"?>
<!-- The record editor's page: <ROOT><TEMPLATES><TEMPLATE GUID NAME/>..</TEMPLATES>
     <CONFIG>..</CONFIG><RECORD TEMPLATE><FIELD _FID ID NAME SHOW FORMAT>text or
     <ITEM _FID PATH DESCRIBE>title</ITEM>..</FIELD>..</RECORD></ROOT>.
     Every value is written as text: a formatted value reaches the page as the
     text of its field and the page's script ("folivex.js") turns the allowed
     formatting back into markup. The script talks to the program through
     window.external; the record's items are named by their _FID. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fx="http://www.folivex.cn/exlst/folivex" exclude-result-prefixes="fx">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>
  <!-- The page kind's content policy, handed in by the program. -->
  <xsl:param name="ProgramPagePolicy"/>

  <!-- Fields shown but never typed into: the program keeps them. -->
  <xsl:variable name="readOnlyFields" select="'|ModifyTime|CreateTime|ClassLabel|NOID|Factor|'"/>
  <xsl:variable name="listFields" select="'|ExFullFile|ExCorrelatedFile|ExUrl|ExImage|ExAllFolder|'"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta http-equiv="Content-Security-Policy" content="{$ProgramPagePolicy}"/>
        <title>题录编辑</title>
        <link rel="stylesheet" href="folivex.css"/>
        <style>
          body { font-family: "<xsl:value-of select="fx:GetFont('Name')"/>", "WenQuanYi Zen Hei", sans-serif;
                 font-size: <xsl:value-of select="fx:GetFont('Size')"/>px; }
        </style>
        <script src="folivex.js"></script>
        <script src="translate.js"></script>
      </head>
      <body>
        <xsl:apply-templates select="ROOT/RECORD"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="RECORD">
    <div id="fv-record" data-template="{@TEMPLATE}">
      <div class="fv-bar">
        <a href="#" id="fv-fields" class="fv-fields" title="选择显示的字段">显示字段</a>
      </div>
      <table class="fv-fields-table">
        <xsl:apply-templates select="FIELD"/>
      </table>
    </div>
  </xsl:template>

  <xsl:template match="FIELD">
    <xsl:variable name="key" select="concat('|', @ID, '|')"/>
    <tr class="fv-row" data-sid="{@ID}" data-fid="{@_FID}">
      <xsl:if test="@SHOW != 'true'">
        <xsl:attribute name="data-hidden">1</xsl:attribute>
      </xsl:if>
      <th class="fv-name"><xsl:value-of select="@NAME"/></th>
      <td class="fv-cell">
        <xsl:choose>
          <xsl:when test="@ID = 'Type'">
            <select class="fv-type fv-value" data-fid="{@_FID}">
              <xsl:variable name="current" select="string(.)"/>
              <xsl:for-each select="/ROOT/TEMPLATES/TEMPLATE">
                <option value="{@GUID}">
                  <xsl:if test="translate(@GUID, 'abcdef', 'ABCDEF') = translate($current, 'abcdef', 'ABCDEF')">
                    <xsl:attribute name="selected">selected</xsl:attribute>
                  </xsl:if>
                  <xsl:value-of select="@NAME"/>
                </option>
              </xsl:for-each>
            </select>
          </xsl:when>
          <xsl:when test="contains($listFields, $key)">
            <div class="fv-list" data-fid="{@_FID}" data-kind="{@ID}">
              <xsl:for-each select="ITEM">
                <span class="fv-item" data-fid="{@_FID}" title="{@PATH}" data-describe="{@DESCRIBE}">
                  <xsl:value-of select="."/>
                </span>
              </xsl:for-each>
              <a href="#" class="fv-add" title="添加">＋</a>
            </div>
          </xsl:when>
          <xsl:when test="contains($readOnlyFields, $key)">
            <div class="fv-value fv-readonly" data-fid="{@_FID}"><xsl:value-of select="."/></div>
          </xsl:when>
          <xsl:otherwise>
            <div class="fv-value fv-edit" contenteditable="true" data-fid="{@_FID}" data-format="{@FORMAT}"
                 id="fv-{@_FID}"><xsl:value-of select="."/></div>
          </xsl:otherwise>
        </xsl:choose>
      </td>
    </tr>
  </xsl:template>
</xsl:stylesheet>
