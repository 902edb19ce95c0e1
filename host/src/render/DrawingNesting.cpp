// What the renderer is handed nests within bounds (render/DrawingNesting.h).
#include "render/DrawingNesting.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "cos/BoundedSink.h"
#include "cos/ContentTokenizer.h"
#include "runtime/HostImpl.h"

namespace qs::host::render {
namespace {

// What a content stream draws by name: XObjects, patterns, fonts and graphics states.
enum class NameKind : char { kXObject, kPattern, kFont, kExtGState };

struct NamedUse {
  NameKind kind;
  std::string name;
  bool operator<(const NamedUse& other) const {
    return std::tie(kind, name) < std::tie(other.kind, other.name);
  }
};

// What is drawn: the page's content, a form, a tiling pattern's cell, a Type 3 font (which
// draws its glyphs) or a glyph procedure.
enum class Drawn : char { kPage, kForm, kPattern, kFont, kGlyph };

const char* KindWord(Drawn kind) {
  switch (kind) {
    case Drawn::kForm:
      return "form";
    case Drawn::kPattern:
      return "pattern";
    case Drawn::kGlyph:
      return "glyph";
    default:
      return "content";
  }
}

class NestingWalk {
 public:
  NestingWalk(const std::string& page, std::vector<std::string>& warnings)
      : page_(page), warnings_(warnings) {}

  // The streams to draw nothing.
  std::set<QPDFObjGen> Run(QPDFObjectHandle resources) {
    const int root = NewWay(Drawn::kPage, QPDFObjectHandle::newNull(), "", -1,
                            Chain(-1, QPDFObjGen(), resources));
    Walk(root);
    LeaveOutLoopingGlyphs();
    Cut(root);
    std::set<QPDFObjGen> empty = leftOut_;
    empty.insert(cut_.begin(), cut_.end());
    return empty;
  }

 private:
  // One link of the resources names are looked up in: the innermost first, then `outer`.
  struct Link {
    int outer;
    QPDFObjGen owner;  // the form, pattern or font whose resources they are
    QPDFObjectHandle resources;
  };
  // A thing drawn with the resources its names are looked up in.
  struct Way {
    Drawn kind;
    QPDFObjectHandle object;  // the stream, or the font's dictionary
    std::string name;         // how it was named where it was first drawn
    int font;                 // a glyph's font (a way), else -1
    int chain;                // where its names are looked up (a link), -1 for none
    std::vector<int> inside;  // what it draws, but for the ways back (`loops`)
    std::vector<int> loops;   // what it draws that draws it
    bool open = false;        // being walked
    bool done = false;
  };

  int Chain(int outer, QPDFObjGen owner, QPDFObjectHandle resources) {
    const auto key = std::make_pair(outer, owner);
    if (const auto found = links_.find(key); found != links_.end()) return found->second;
    chains_.push_back(Link{outer, owner, resources});
    const int id = static_cast<int>(chains_.size()) - 1;
    links_.emplace(key, id);
    return id;
  }

  int NewWay(Drawn kind, QPDFObjectHandle object, const std::string& name, int font, int chain) {
    if (ways_.size() >= DrawingNesting::kMaxWays)
      Raise(kPDErrDamaged, page_ +
                               ": it draws forms, patterns and glyphs inside one another in "
                               "more than " +
                               std::to_string(DrawingNesting::kMaxWays) + " ways");
    ways_.push_back(Way{kind, object, name, font, chain, {}, {}});
    return static_cast<int>(ways_.size()) - 1;
  }

  // The way `kind` of `object` is drawn from `chain` (made the first time).
  int WayOf(Drawn kind, QPDFObjectHandle object, const std::string& name, int font, int chain) {
    const QPDFObjGen og = object.getObjGen();
    int own = -1;
    switch (kind) {
      case Drawn::kForm: {
        // A form's names are looked up in its own resources, then in those around it. A form
        // drawn inside itself is the way it was drawn on the way here: a loop.
        for (int link = chain; link >= 0 && own < 0; link = chains_[link].outer)
          if (chains_[link].owner == og) own = link;
        if (own >= 0) break;
        QPDFObjectHandle resources = object.getDict().getKey("/Resources");
        own = resources.isDictionary() ? Chain(chain, og, resources) : chain;
        break;
      }
      case Drawn::kPattern:
        own = Chain(-1, og, object.getDict().getKey("/Resources"));
        break;
      case Drawn::kGlyph:
        own = chain;  // the font's resources
        break;
      default:
        own = -1;
    }
    const auto key = std::make_tuple(static_cast<char>(kind), og, own);
    if (const auto found = byKey_.find(key); found != byKey_.end()) return found->second;
    const int way = NewWay(kind, object, name, font, own);
    byKey_.emplace(key, way);
    return way;
  }

  QPDFObjectHandle LookUp(int chain, const char* kind, const std::string& name) const {
    for (int link = chain; link >= 0; link = chains_[link].outer) {
      QPDFObjectHandle resources = chains_[link].resources;
      if (!resources.isDictionary()) continue;
      QPDFObjectHandle named = resources.getKey(kind);
      if (named.isDictionary() && named.hasKey(name)) return named.getKey(name);
    }
    return QPDFObjectHandle::newNull();
  }

  // The names a content stream draws with, read once for each stream.
  const std::set<NamedUse>& Uses(QPDFObjectHandle stream) {
    auto [found, fresh] = uses_.try_emplace(stream.getObjGen());
    if (!fresh) return found->second;
    std::set<NamedUse>& uses = found->second;
    std::string data;
    try {
      data = cos::DecodeBounded(stream, cos::kContentStreamLimit);
    } catch (const cos::StreamTooLarge&) {
      Raise(kPDErrDamaged,
            page_ + ": content larger than " + cos::LimitText(cos::kContentStreamLimit));
    } catch (const std::exception&) {
      RethrowIfFatal();
      // What cannot be decoded draws nothing the renderer could follow.
      return uses;
    }
    content::ContentTokenizer tokens(data, stream.getDict().getKey("/Resources"));
    content::ContentOp op;
    while (tokens.Next(op)) {
      if (op.operands.empty()) continue;
      const content::ContentOperand& last = op.operands.back();
      if (op.name == "Do" && last.IsName()) {
        uses.insert({NameKind::kXObject, last.Name()});
      } else if ((op.name == "scn" || op.name == "SCN") && last.IsName()) {
        uses.insert({NameKind::kPattern, last.Name()});
      } else if (op.name == "Tf" && op.operands.front().IsName()) {
        uses.insert({NameKind::kFont, op.operands.front().Name()});
      } else if (op.name == "gs" && last.IsName()) {
        uses.insert({NameKind::kExtGState, last.Name()});
      }
    }
    return uses;
  }

  static bool IsForm(QPDFObjectHandle object) {
    return object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form");
  }
  static bool IsTilingPattern(QPDFObjectHandle object) {
    if (!object.isStream()) return false;
    QPDFObjectHandle type = object.getDict().getKey("/PatternType");
    return type.isInteger() && type.getIntValue() == 1;
  }
  static bool IsType3(QPDFObjectHandle object) {
    return object.isDictionary() && object.getKey("/Subtype").isNameAndEquals("/Type3");
  }

  // What a use of `name` of `kind` draws, looked up in `chain`, added to `out`.
  void Named(NameKind kind, const std::string& name, int chain, std::vector<int>& out) {
    switch (kind) {
      case NameKind::kXObject: {
        QPDFObjectHandle xobject = LookUp(chain, "/XObject", name);
        if (IsForm(xobject)) out.push_back(WayOf(Drawn::kForm, xobject, name, -1, chain));
        break;
      }
      case NameKind::kPattern: {
        QPDFObjectHandle pattern = LookUp(chain, "/Pattern", name);
        if (IsTilingPattern(pattern))
          out.push_back(WayOf(Drawn::kPattern, pattern, name, -1, chain));
        break;
      }
      case NameKind::kFont: {
        QPDFObjectHandle font = LookUp(chain, "/Font", name);
        if (IsType3(font)) out.push_back(WayOf(Drawn::kFont, font, name, -1, chain));
        break;
      }
      case NameKind::kExtGState: {
        QPDFObjectHandle state = LookUp(chain, "/ExtGState", name);
        if (!state.isDictionary()) break;
        QPDFObjectHandle font = state.getKey("/Font");
        if (font.isArray() && font.getArrayNItems() > 0 && IsType3(font.getArrayItem(0)))
          out.push_back(WayOf(Drawn::kFont, font.getArrayItem(0), name, -1, chain));
        QPDFObjectHandle mask = state.getKey("/SMask");
        if (mask.isDictionary() && IsForm(mask.getKey("/G")))
          out.push_back(WayOf(Drawn::kForm, mask.getKey("/G"), name, -1, chain));
        break;
      }
    }
  }

  // What the way draws, in the order it is walked.
  std::vector<int> Inside(int way) {
    std::vector<int> out;
    Way w = ways_[way];
    if (w.kind == Drawn::kFont) {
      // Each glyph draws with the font's resources alone.
      QPDFObjectHandle procs = w.object.getKey("/CharProcs");
      if (!procs.isDictionary()) return out;
      const int chain = Chain(-1, w.object.getObjGen(), w.object.getKey("/Resources"));
      for (auto& [glyph, proc] : procs.ditems())
        if (proc.isStream()) out.push_back(WayOf(Drawn::kGlyph, proc, glyph, way, chain));
      return out;
    }
    if (w.kind == Drawn::kPage) {
      // Whatever the page's resources hold counts as drawn: the page's own content is not
      // read again.
      QPDFObjectHandle resources = chains_[w.chain].resources;
      if (!resources.isDictionary()) return out;
      const std::pair<const char*, NameKind> kinds[] = {{"/XObject", NameKind::kXObject},
                                                        {"/Pattern", NameKind::kPattern},
                                                        {"/Font", NameKind::kFont},
                                                        {"/ExtGState", NameKind::kExtGState}};
      for (const auto& [key, kind] : kinds) {
        QPDFObjectHandle named = resources.getKey(key);
        if (!named.isDictionary()) continue;
        for (auto& [name, value] : named.ditems()) Named(kind, name, w.chain, out);
      }
      return out;
    }
    for (const NamedUse& use : Uses(w.object)) Named(use.kind, use.name, w.chain, out);
    return out;
  }

  // Depth first, on a stack of its own: every way the page draws is made and what each
  // draws is noted, a way back to one being walked (a loop) apart. What is drawn deeper than
  // the limit on the way walked is not read: it will draw nothing.
  void Walk(int root) {
    struct Frame {
      int way;
      int depth;
      std::vector<int> inside;
      size_t next = 0;
    };
    std::vector<Frame> stack;
    ways_[root].open = true;
    stack.push_back(Frame{root, 0, Inside(root)});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next == top.inside.size()) {
        Way& done = ways_[top.way];
        done.open = false;
        done.done = true;
        order_.push_back(top.way);
        stack.pop_back();
        continue;
      }
      const int next = top.inside[top.next++];
      Way& from = ways_[top.way];
      if (ways_[next].open) {
        from.loops.push_back(next);
        continue;
      }
      from.inside.push_back(next);
      if (ways_[next].done) continue;
      ways_[next].open = true;
      const int depth = top.depth + (ways_[next].kind == Drawn::kFont ? 0 : 1);
      std::vector<int> inside;
      if (depth <= DrawingNesting::kMaxDepth) inside = Inside(next);
      stack.push_back(Frame{next, depth, std::move(inside)});
    }
  }

  // The ways drawn from one another both ways round (strongly connected components, by
  // Tarjan's algorithm on a stack of its own): a component for each way.
  std::vector<int> Components() const {
    const size_t n = ways_.size();
    std::vector<int> index(n, -1), low(n, 0), component(n, -1);
    std::vector<int> open;
    std::vector<bool> isOpen(n, false);
    int counter = 0, components = 0;
    struct Frame {
      int way;
      size_t next;
    };
    std::vector<Frame> calls;
    const auto edge = [this](int way, size_t k) {
      const Way& w = ways_[way];
      return k < w.inside.size() ? w.inside[k] : w.loops[k - w.inside.size()];
    };
    for (size_t start = 0; start < n; ++start) {
      if (index[start] != -1) continue;
      const auto enter = [&](int way) {
        index[way] = low[way] = counter++;
        open.push_back(way);
        isOpen[way] = true;
        calls.push_back(Frame{way, 0});
      };
      enter(static_cast<int>(start));
      while (!calls.empty()) {
        const int way = calls.back().way;
        const size_t k = calls.back().next;
        if (k < ways_[way].inside.size() + ways_[way].loops.size()) {
          ++calls.back().next;
          const int to = edge(way, k);
          if (index[to] == -1) {
            enter(to);
          } else if (isOpen[to]) {
            low[way] = std::min(low[way], index[to]);
          }
          continue;
        }
        calls.pop_back();
        if (!calls.empty()) low[calls.back().way] = std::min(low[calls.back().way], low[way]);
        if (low[way] != index[way]) continue;
        int member = -1;
        do {
          member = open.back();
          open.pop_back();
          isOpen[member] = false;
          component[member] = components;
        } while (member != way);
        ++components;
      }
    }
    return component;
  }

  // A glyph drawn inside itself draws its own font inside it (the font draws its glyphs and
  // nothing else): the glyph and its font are one component. Such glyphs are left out.
  void LeaveOutLoopingGlyphs() {
    bool loops = false;
    for (const Way& w : ways_) loops = loops || !w.loops.empty();
    if (!loops) return;
    const std::vector<int> component = Components();
    for (size_t way = 0; way < ways_.size(); ++way) {
      const Way& w = ways_[way];
      if (w.kind == Drawn::kGlyph && w.font >= 0 && component[way] == component[w.font])
        LeaveOutGlyph(static_cast<int>(way));
    }
  }

  void LeaveOutGlyph(int way) {
    Way& glyph = ways_[way];
    if (!leftOut_.insert(glyph.object.getObjGen()).second) return;
    const std::string font = glyph.font >= 0 ? ways_[glyph.font].name : std::string("?");
    warnings_.push_back(page_ + ": glyph " + glyph.name + " of Type 3 font " + font +
                        " draws with that font itself (directly or through forms, patterns or "
                        "other fonts); the page is drawn without the glyph");
  }

  // The deepest each way is drawn at, in the order of the walk (what is drawn before what
  // draws it, so the reverse puts each after all that draw it); what is drawn deeper than
  // the limit draws nothing.
  void Cut(int root) {
    std::vector<int> depth(ways_.size(), 0);
    depth[root] = 0;
    std::string first;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
      const Way& w = ways_[*it];
      const QPDFObjGen og = w.object.isIndirect() ? w.object.getObjGen() : QPDFObjGen();
      if (w.kind != Drawn::kPage && w.kind != Drawn::kFont &&
          depth[*it] > DrawingNesting::kMaxDepth) {
        if (cut_.insert(og).second && leftOut_.count(og) == 0 && first.empty())
          first = std::string(KindWord(w.kind)) + " " + w.name;
        continue;
      }
      if (cut_.count(og) != 0 || leftOut_.count(og) != 0) continue;
      for (const int inner : w.inside) {
        const int step = ways_[inner].kind == Drawn::kFont ? 0 : 1;
        depth[inner] = std::max(depth[inner], depth[*it] + step);
      }
    }
    if (!first.empty())
      warnings_.push_back(page_ + ": forms, patterns and glyphs nested deeper than " +
                          std::to_string(DrawingNesting::kMaxDepth) + " (from " + first +
                          "); the page is drawn without what lies deeper");
  }

  const std::string& page_;
  std::vector<std::string>& warnings_;
  std::vector<Link> chains_;
  std::map<std::pair<int, QPDFObjGen>, int> links_;
  std::vector<Way> ways_;
  std::map<std::tuple<char, QPDFObjGen, int>, int> byKey_;
  std::map<QPDFObjGen, std::set<NamedUse>> uses_;
  std::vector<int> order_;  // the ways, each once its inside was walked
  std::set<QPDFObjGen> leftOut_;
  std::set<QPDFObjGen> cut_;
};

}  // namespace

std::set<QPDFObjGen> DrawingNesting::Find(QPDFObjectHandle resources, const std::string& page,
                                          std::vector<std::string>& warnings) {
  return NestingWalk(page, warnings).Run(resources);
}

}  // namespace qs::host::render
