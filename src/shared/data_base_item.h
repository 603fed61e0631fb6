// CDataBaseItem: a tree of named items with optional text data.
//
// Used for the tool-parameter file (parsed at start-up, applied to the
// configuration's parameter record, then discarded) and as the
// named-parameter container of the noise filters, e.g.
//
//   CDataBaseItem params;
//   params.SetInt("Radius", 7);
//   params.SetText("FilterTable", "24 24 24|24 64 24|24 24 24");
//   int r = params.GetInt("Radius");            // 7
//   std::string t = params.GetText("FilterTable");
//
// A node owns its children; destroying a node destroys its whole subtree.
// All walks over the tree are iterative, so a deep tree from a hostile file
// cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumidesk {

class CDataBaseItem {
public:
    // A node with that name (empty when null), no data, level 0, id 0.
    explicit CDataBaseItem(const char* name = nullptr);
    virtual ~CDataBaseItem();

    CDataBaseItem(const CDataBaseItem&) = delete;
    CDataBaseItem& operator=(const CDataBaseItem&) = delete;

    // Appends the node (taking ownership) as the last child; sets its parent
    // and level (parent's level + 1). A node that already has a parent, the
    // node itself, or one of its ancestors is refused (returns false, the
    // caller keeps ownership).
    bool AddChild(CDataBaseItem* child);

    // The node itself if its name is equal; otherwise its direct children in
    // order; otherwise each child's own search in order. Null when absent.
    CDataBaseItem* Find(const char* name);
    const CDataBaseItem* Find(const char* name) const;

    // Finds the first name from this node, the next from the node found, and
    // so on; the list ends with nullptr. Null as soon as one step fails.
    CDataBaseItem* FindPath(const char* first, ...);

    // Dotted access: names joined by dots, each found as by Find from the
    // node of the previous name.
    CDataBaseItem* FindDotted(const char* dottedPath);
    const CDataBaseItem* FindDotted(const char* dottedPath) const;
    // Decimal value of the item's whole data text (leading blanks, an
    // optional sign and digits; saturates at the int range); 0 when missing.
    int GetInt(const char* dottedPath) const;
    // The data text, or an empty text when the item or its data is missing.
    std::string GetText(const char* dottedPath) const;
    // Create missing nodes along the path (as last children) and replace the
    // data of the last one.
    void SetInt(const char* dottedPath, int value);
    void SetText(const char* dottedPath, const char* text);

    // Replaces the data with `length` bytes (a terminator is added); with
    // length 0 the bytes are a zero-terminated text and its own length is
    // used. Null bytes clear the data.
    void SetData(const void* bytes, size_t length);
    void SetName(const char* name);

    // Reads a tool-parameter file and builds the tree below this node (this
    // node becomes the root). 0 on success, -1 when the file is missing,
    // empty, unreadable or has the wrong magic number.
    int Load(const char* path);
    // The same from bytes in memory.
    int LoadFromMemory(const uint8_t* data, size_t size);

    const char* Name() const { return name_.c_str(); }
    // The data text, or null when no data has been assigned.
    const char* Data() const { return hasData_ ? data_.c_str() : nullptr; }
    size_t DataLength() const { return hasData_ ? data_.size() : 0; }
    bool HasData() const { return hasData_; }
    int Level() const { return level_; }
    void SetLevel(int level) { level_ = level; }
    uint32_t Id() const { return id_; }
    void SetId(uint32_t id) { id_ = id; }

    CDataBaseItem* Parent() const { return parent_; }
    CDataBaseItem* FirstChild() const { return firstChild_; }
    CDataBaseItem* LastChild() const { return lastChild_; }
    CDataBaseItem* NextSibling() const { return next_; }
    CDataBaseItem* PrevSibling() const { return prev_; }
    size_t ChildCount() const;

private:
    const CDataBaseItem* SearchBelow(const char* name) const;
    CDataBaseItem* FindById(uint32_t id);
    void DeleteChildren();

    CDataBaseItem* next_ = nullptr;
    CDataBaseItem* prev_ = nullptr;
    CDataBaseItem* firstChild_ = nullptr;
    CDataBaseItem* lastChild_ = nullptr;
    CDataBaseItem* parent_ = nullptr;
    int level_ = 0;
    uint32_t id_ = 0;
    std::string name_;
    std::string data_;   // may hold embedded zero bytes; c_str() adds the terminator
    bool hasData_ = false;
};

}  // namespace lumidesk
