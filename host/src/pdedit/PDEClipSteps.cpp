// Walking the steps of a clip: one stable element per step, whose matrix edits reach the step.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/PageContent.h"
#include "pdedit/ClipSteps.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace content {

namespace {

// A new element standing for the step: a path drawn with the step's matrix (painting
// nothing), or a text element with one run per run of the step's glyphs.
Ref<PDEElementRec> MakeStepElement(const std::shared_ptr<ClipNode>& node,
                                   const std::weak_ptr<DocContent>& doc) {
  Ref<PDEElementRec> out;
  if (node->text) {
    auto text = MakeRef<PDETextRec>();
    for (const TextClipRun& clipRun : *node->text) {
      PDETextRec::Run run;
      GraphicsState gs;
      gs.ctm = clipRun.ctm;
      gs.text = clipRun.text;
      gs.text.render = 7;
      run.gs = gs;
      run.SetTm(clipRun.tm);
      std::vector<PDETextRec::Glyph> glyphs;
      for (const PlacedGlyph& g : clipRun.glyphs) glyphs.push_back({g.ch, run.Along(g.offset)});
      text->Place(run, glyphs);
      text->runs.push_back(std::move(run));
    }
    GraphicsState gs;
    gs.ctm = node->ctm;
    text->gs = gs;
    out = text;
  } else {
    auto path = MakeRef<PDEPathRec>();
    GraphicsState gs;
    gs.ctm = node->ctm;
    path->gs = gs;
    if (node->path) path->path = *node->path;
    path->paint = "n";
    out = path;
  }
  out->doc = doc;
  out->clipStep = node;
  return out;
}

// The chain of the owner's clip, outermost first.
std::vector<std::shared_ptr<const ClipNode>> Steps(const PDEElementRec& owner) {
  const GraphicsState& gs =
      owner.type == kPDEText && !static_cast<const PDETextRec&>(owner).runs.empty()
          ? *static_cast<const PDETextRec&>(owner).runs[0].gs
          : *owner.gs;
  std::vector<std::shared_ptr<const ClipNode>> chain;
  for (auto node = gs.clip; node; node = node->parent) chain.push_back(node);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

void ClipStepChanged(PDEElementRec& element) {
  const std::shared_ptr<ClipNode>& node = element.clipStep;
  if (!node) return;
  if (!node->text || element.type != kPDEText) {
    node->ctm = element.gs->ctm;
    return;
  }
  // Each run of the step follows the run of the element; its glyphs' placements move with it.
  const auto& text = static_cast<const PDETextRec&>(element);
  auto runs = std::make_shared<std::vector<TextClipRun>>(*node->text);
  for (size_t i = 0; i < runs->size() && i < text.runs.size(); ++i) {
    TextClipRun& clipRun = (*runs)[i];
    const PDETextRec::Run& run = text.runs[i];
    const Matrix before = clipRun.tm.Then(clipRun.ctm);
    const Matrix after = run.Tm().Then(run.gs->ctm);
    if (!before.Invertible()) continue;
    const Matrix change = before.Inverse().Then(after);
    clipRun.tm = run.Tm();
    clipRun.ctm = run.gs->ctm;
    for (PlacedGlyph& g : clipRun.glyphs) {
      g.trm = g.trm.Then(change);
      g.box = change.Apply(g.box);
    }
  }
  node->text = runs;
  node->ctm = text.gs->ctm;
}

}  // namespace content

namespace impl {

using namespace qs::host::content;

// Hands the visitor one element per step of the clip, outermost first. The element of a
// step is the same wherever the step is reached (through the clip of any element of the
// document), and is borrowed: it lives as long as the document's content state.
ASBool PDEClipFlattenedEnumElems(PDEClip clip, PDEClipEnumProc proc, void* clientData) {
  if (clip == nullptr || clip->type != kPDEClip)
    Raise(kASErrBadParameter, "PDEClipFlattenedEnumElems: not a clip");
  if (proc == nullptr) Raise(kASErrBadParameter, "PDEClipFlattenedEnumElems: no visitor");
  PDEElementRec& owner = *static_cast<PDEClipRec*>(clip)->owner;
  const std::shared_ptr<DocContent> doc = owner.doc.lock();
  for (const std::shared_ptr<const ClipNode>& step : Steps(owner)) {
    // The steps were made changeable and are shared as constant: the element edits its own.
    const auto node = std::const_pointer_cast<ClipNode>(step);
    PDEElementRec* element = nullptr;
    if (doc) {
      PDEObjectRec*& slot =
          doc->Borrowed("clip step " + std::to_string(reinterpret_cast<uintptr_t>(node.get())));
      // The element holds the step, so its address names no other step while the slot lives.
      if (slot == nullptr) slot = MakeStepElement(node, doc).Detach();
      element = static_cast<PDEElementRec*>(slot);
    } else {
      auto& own = static_cast<PDEClipRec*>(clip)->steps[node.get()];
      if (own == nullptr) own = MakeStepElement(node, {});
      element = own;
    }
    if (!proc(element, clientData)) return false;
  }
  return true;
}

}  // namespace impl
}  // namespace qs::host
