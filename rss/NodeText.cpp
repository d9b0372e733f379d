/*
 * Turns a libxml2 node into a string or an integer while bounding the work a document can cause.
 * GetNodeText and GetNodeInt resolve the path through Target, then give the selected node to
 * CollectNodeText, which walks its subtree with a fresh TextCollector. The byte and visit budgets
 * therefore apply to one text read, not to the whole document. Running out of budget is not
 * reported as an error: the caller gets the text gathered so far.
 */
#include "rss/NodeText.h"

#include <climits>

#include <libxml/entities.h>

#include "SRC/XmlHelper.h"

namespace {

// Entities that name entities stop expanding at this depth.
constexpr int kMaxEntityDepth = 16;
// References to empty entities add no text but still cost a visit each: a
// text stops after this many nodes, far more than any real one holds.
constexpr std::size_t kMaxNodeVisits = 1000000;

// Node walks a list of siblings and One handles a single node; they call each other down the tree.
// The depth grows only when an entity is entered, not with element nesting, while text_ and
// visits_ run on over the whole walk.
class TextCollector {
public:
    void Node(xmlNodePtr node, int depth)
    {
        for (; node && !Full(); node = node->next)
            One(node, depth);
    }

    void One(xmlNodePtr node, int depth)
    {
        if (++visits_ > kMaxNodeVisits)
            return;
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            Append(node->content);
            break;
        case XML_ELEMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
            Node(node->children, depth);
            break;
        case XML_ATTRIBUTE_NODE:
            Node(node->children, depth);
            break;
        case XML_ENTITY_REF_NODE: {
            // Also ends entities that refer to themselves. The outermost reference is met at depth
            // 0, so the sixteenth nested one (depth 15) is still expanded and the seventeenth adds
            // nothing.
            if (depth >= kMaxEntityDepth || !node->doc)
                break;
            xmlEntityPtr entity = xmlGetDocEntity(node->doc, node->name);
            // External entities are never read: their text stays out.
            if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY)
                break;
            if (entity->children)
                Node(entity->children, depth + 1);
            else
                Append(entity->content);
            break;
        }
        default:
            break;
        }
    }

    std::string Take() { return std::move(text_); }

private:
    bool Full() const { return text_.size() >= kMaxNodeTextBytes || visits_ > kMaxNodeVisits; }

    void Append(const xmlChar* content)
    {
        if (!content || Full())
            return;
        const std::string_view piece(reinterpret_cast<const char*>(content));
        // The Full() test above keeps this subtraction from wrapping below zero; a piece larger
        // than the room left is cut.
        text_.append(piece.substr(0, kMaxNodeTextBytes - text_.size()));
    }

    std::string text_;
    std::size_t visits_ = 0;
};

// The node a path selects. A plain attribute step ("@title"), which outlines
// read for every property, is looked up directly instead of through XPath.
xmlNodePtr Target(xmlNodePtr node, std::string_view path)
{
    if (path.empty())
        return node;
    // A name containing a character that means something in XPath, such as the colon of a prefix,
    // goes to SelectXmlNode instead.
    if (path.size() > 1 && path[0] == '@' && node->type == XML_ELEMENT_NODE &&
        path.find_first_of("/[]()@*:|=", 1) == std::string_view::npos) {
        const std::string name(path.substr(1));
        return reinterpret_cast<xmlNodePtr>(xmlHasProp(node, reinterpret_cast<const xmlChar*>(name.c_str())));
    }
    return SelectXmlNode(node, path);
}

} // namespace

std::string CollectNodeText(xmlNodePtr node)
{
    if (!node)
        return {};
    TextCollector collector;
    // Starts with One because Node would go on to the siblings after this node.
    collector.One(node, 0);
    return collector.Take();
}

std::string ToCrLf(std::string text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

std::string GetNodeText(xmlNodePtr node, std::string_view path, std::string_view defaultValue)
{
    if (!node)
        return std::string(defaultValue);
    xmlNodePtr target = Target(node, path);
    if (!target)
        return std::string(defaultValue);
    std::string text = CollectNodeText(target);
    return target->type == XML_ATTRIBUTE_NODE ? text : ToCrLf(std::move(text));
}

int GetNodeInt(xmlNodePtr node, std::string_view path, int defaultValue)
{
    if (!node)
        return defaultValue;
    xmlNodePtr target = Target(node, path);
    if (!target)
        return defaultValue;
    const std::string text = CollectNodeText(target);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Digits are taken in only while the value still fits an int, so the long long cannot overflow
    // however long the number is. "99999999999" stops growing at 9999999999 and is clamped to
    // 2147483647; with a minus sign it gives -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}
