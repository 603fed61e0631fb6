#include "shared/data_base_item.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "shared/byte_stream.h"

namespace lumidesk {

namespace {

// A tool-parameter file is a few kilobytes; anything beyond this is not one
// and is refused rather than read into memory.
constexpr long kMaxFileSize = 64L * 1024 * 1024;

// Pre-order successor of `n` within the subtree of `top` (null at the end).
CDataBaseItem* NextPreorder(CDataBaseItem* n, const CDataBaseItem* top) {
    if (n->FirstChild()) return n->FirstChild();
    while (n && n != top) {
        if (n->NextSibling()) return n->NextSibling();
        n = n->Parent();
    }
    return nullptr;
}

bool SplitNext(const char*& p, std::string& part) {
    if (!p || !*p) return false;
    const char* dot = std::strchr(p, '.');
    if (dot) {
        part.assign(p, dot - p);
        p = dot + 1;
    } else {
        part.assign(p);
        p += part.size();
    }
    return !part.empty();
}

}  // namespace

CDataBaseItem::CDataBaseItem(const char* name) : name_(name ? name : "") {}

CDataBaseItem::~CDataBaseItem() {
    DeleteChildren();
}

// Deletes the whole subtree without recursion: every descendant is unlinked
// from its children before it is deleted, so each destructor finds none.
void CDataBaseItem::DeleteChildren() {
    std::vector<CDataBaseItem*> work;
    for (CDataBaseItem* c = firstChild_; c; c = c->next_) work.push_back(c);
    firstChild_ = lastChild_ = nullptr;
    while (!work.empty()) {
        CDataBaseItem* n = work.back();
        work.pop_back();
        for (CDataBaseItem* c = n->firstChild_; c; c = c->next_) work.push_back(c);
        n->firstChild_ = n->lastChild_ = nullptr;
        delete n;
    }
}

bool CDataBaseItem::AddChild(CDataBaseItem* child) {
    if (!child || child->parent_ || child == this) return false;
    // A node without children cannot be an ancestor of this one; only a
    // subtree needs the walk up (kept off the loader's path, where every new
    // node is a leaf and the tree may be deep).
    if (child->firstChild_)
        for (const CDataBaseItem* a = parent_; a; a = a->parent_)
            if (a == child) return false;
    child->parent_ = this;
    child->prev_ = lastChild_;
    child->next_ = nullptr;
    if (lastChild_)
        lastChild_->next_ = child;
    else
        firstChild_ = child;
    lastChild_ = child;
    // Levels of the attached subtree follow the new parent.
    child->level_ = level_ + 1;
    for (CDataBaseItem* n = NextPreorder(child, child); n; n = NextPreorder(n, child))
        n->level_ = n->parent_->level_ + 1;
    return true;
}

size_t CDataBaseItem::ChildCount() const {
    size_t n = 0;
    for (const CDataBaseItem* c = firstChild_; c; c = c->next_) ++n;
    return n;
}

// Breadth first within each level, descending child by child: the direct
// children of a node are compared before any grandchild, then each child's
// subtree is searched the same way. Iterative form of the recursive search.
const CDataBaseItem* CDataBaseItem::SearchBelow(const char* name) const {
    const CDataBaseItem* node = this;
    for (;;) {
        for (const CDataBaseItem* c = node->firstChild_; c; c = c->next_)
            if (c->name_ == name) return c;
        if (node->firstChild_) {
            node = node->firstChild_;
            continue;
        }
        // Back up to the next unsearched sibling on the way to this node.
        while (node != this && !node->next_) node = node->parent_;
        if (node == this) return nullptr;
        node = node->next_;
    }
}

const CDataBaseItem* CDataBaseItem::Find(const char* name) const {
    if (!name) return nullptr;
    if (name_ == name) return this;
    return SearchBelow(name);
}

CDataBaseItem* CDataBaseItem::Find(const char* name) {
    return const_cast<CDataBaseItem*>(static_cast<const CDataBaseItem*>(this)->Find(name));
}

CDataBaseItem* CDataBaseItem::FindPath(const char* first, ...) {
    va_list args;
    va_start(args, first);
    CDataBaseItem* node = this;
    for (const char* name = first; name && node; name = va_arg(args, const char*))
        node = node->Find(name);
    va_end(args);
    return node;
}

const CDataBaseItem* CDataBaseItem::FindDotted(const char* dottedPath) const {
    const char* p = dottedPath;
    std::string part;
    if (!p || !*p) return nullptr;
    const CDataBaseItem* node = this;
    while (*p) {
        if (!SplitNext(p, part)) return nullptr;
        node = node->Find(part.c_str());
        if (!node) return nullptr;
    }
    return node;
}

CDataBaseItem* CDataBaseItem::FindDotted(const char* dottedPath) {
    return const_cast<CDataBaseItem*>(static_cast<const CDataBaseItem*>(this)->FindDotted(dottedPath));
}

int CDataBaseItem::GetInt(const char* dottedPath) const {
    const CDataBaseItem* n = FindDotted(dottedPath);
    if (!n || !n->hasData_) return 0;
    const char* s = n->data_.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

std::string CDataBaseItem::GetText(const char* dottedPath) const {
    const CDataBaseItem* n = FindDotted(dottedPath);
    if (!n || !n->hasData_) return std::string();
    return std::string(n->data_.c_str());
}

void CDataBaseItem::SetText(const char* dottedPath, const char* text) {
    const char* p = dottedPath;
    std::string part;
    if (!p || !*p) return;
    // Check the whole path first so that a bad path creates nothing.
    for (const char* q = p; *q;)
        if (!SplitNext(q, part)) return;
    CDataBaseItem* node = this;
    while (*p) {
        SplitNext(p, part);
        CDataBaseItem* found = node->Find(part.c_str());
        if (!found) {
            found = new CDataBaseItem(part.c_str());
            node->AddChild(found);
        }
        node = found;
    }
    node->SetData(text ? text : "", 0);
}

void CDataBaseItem::SetInt(const char* dottedPath, int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    SetText(dottedPath, buf);
}

void CDataBaseItem::SetData(const void* bytes, size_t length) {
    if (!bytes) {
        data_.clear();
        hasData_ = false;
        return;
    }
    const char* b = static_cast<const char*>(bytes);
    if (length == 0) length = std::strlen(b);
    data_.assign(b, length);
    hasData_ = true;
}

void CDataBaseItem::SetName(const char* name) {
    name_ = name ? name : "";
}

CDataBaseItem* CDataBaseItem::FindById(uint32_t id) {
    for (CDataBaseItem* n = this; n; n = NextPreorder(n, this))
        if (n->id_ == id) return n;
    return nullptr;
}

int CDataBaseItem::Load(const char* path) {
    if (!path) return -1;
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    bool ok = size > 0 && size <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!ok) return -1;
    return LoadFromMemory(bytes.data(), bytes.size());
}

int CDataBaseItem::LoadFromMemory(const uint8_t* data, size_t size) {
    if (!data || size < 16) return -1;
    ByteReader in(data, size, ByteOrder::Big);
    if (in.u32() != 0xFF2345FFu) return -1;
    in.u32();                    // reserved
    const uint32_t count = in.u32();
    in.u32();                    // reserved

    // Ids of the nodes already in the tree. An id held by exactly one node is
    // found through the index; a shared id falls back to the depth-first scan,
    // which yields the first node in tree order.
    std::unordered_map<uint32_t, CDataBaseItem*> byId;
    std::unordered_map<uint32_t, int> idCount;
    for (CDataBaseItem* n = this; n; n = NextPreorder(n, this)) {
        byId.emplace(n->id_, n);
        ++idCount[n->id_];
    }
    auto note = [&](CDataBaseItem* n) {
        byId.emplace(n->id_, n);
        ++idCount[n->id_];
    };

    for (uint32_t r = 0; r < count; ++r) {
        // Each record needs at least its 36-byte head; the count is never
        // trusted beyond the bytes present.
        if (in.remaining() < 36) break;
        for (int k = 0; k < 4; ++k) in.u32();   // reserved
        const uint32_t parentId = in.u32();
        const uint32_t level = in.u32();
        const uint32_t id = in.u32();
        const uint32_t dataLen = in.u32();
        const uint32_t nameLen = in.u32();
        const size_t at = in.pos();
        if (!in.has(at, dataLen) || !in.has(at + dataLen, nameLen)) break;

        const bool isRoot = parentId == 0;
        CDataBaseItem* node = isRoot ? this : new CDataBaseItem();
        const uint32_t oldRootId = id_;
        node->level_ = static_cast<int>(level);
        node->id_ = id;
        if (dataLen > 0) node->SetData(data + at, dataLen);
        if (nameLen > 0) {
            const char* name = reinterpret_cast<const char*>(data + at + dataLen);
            node->name_.assign(name, strnlen(name, nameLen));
        }
        in.skip(size_t(dataLen) + nameLen);

        if (isRoot) {
            if (oldRootId != id) {
                // The root changed its id: rebuild the index entries for both.
                if (--idCount[oldRootId] == 0) byId.erase(oldRootId);
                else if (byId[oldRootId] == this) byId[oldRootId] = FindById(oldRootId);
                byId[id] = this;   // the root is first in tree order
                ++idCount[id];
            }
            continue;
        }
        CDataBaseItem* parent = nullptr;
        auto it = idCount.find(parentId);
        if (it != idCount.end() && it->second > 0)
            parent = it->second == 1 ? byId[parentId] : FindById(parentId);
        if (!parent) {
            delete node;    // no such parent: the record is discarded
            continue;
        }
        parent->AddChild(node);
        note(node);
    }
    return 0;
}

}  // namespace lumidesk
