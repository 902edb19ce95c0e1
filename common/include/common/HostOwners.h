#pragma once
// Owners of host handles, one kind per way the host takes a handle back: memory blocks
// (ASmalloc), cabinets, host texts, path names, files, streams, page-content objects
// (elements of every kind, contents, fonts, colour spaces, ExtGStates, system encodings),
// pages and documents. Each owner is move-only and gives its handle back on every path;
// get() lends it, release() hands it on, reset() gives back what it holds and takes another.
//
// An owner takes over a reference the caller already holds (a handle a host call created or
// acquired). A second reference to a handle that stays with someone else is taken only
// explicitly: AcquirePDE calls PDEAcquire and returns the owner of the new reference.
//
// Giving a handle back may raise for streams, pages and documents: reset() lets the error
// through; the destructor, which cannot, drops it (the handle is gone either way).

#include <host/CosTypes.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>

template <typename Traits>
class HostOwner {
 public:
  using Handle = typename Traits::Handle;

  HostOwner() = default;
  explicit HostOwner(Handle handle) noexcept : m_handle(handle) {}
  ~HostOwner() {
    try {
      GiveBack(m_handle);
    } catch (const HostError&) {
    }
  }
  HostOwner(const HostOwner&) = delete;
  HostOwner& operator=(const HostOwner&) = delete;
  HostOwner(HostOwner&& other) noexcept : m_handle(other.release()) {}
  HostOwner& operator=(HostOwner&& other) {
    if (this != &other) reset(other.release());
    return *this;
  }

  Handle get() const noexcept { return m_handle; }
  explicit operator bool() const noexcept { return m_handle != Handle{}; }
  // Hands the handle on; the owner holds nothing afterwards.
  Handle release() noexcept {
    const Handle handle = m_handle;
    m_handle = Handle{};
    return handle;
  }
  // Gives back what is held (first forgetting it, so an error cannot give it back twice)
  // and holds `handle`.
  void reset(Handle handle = Handle{}) {
    const Handle old = m_handle;
    m_handle = handle;
    GiveBack(old);
  }

 private:
  static void GiveBack(Handle handle) {
    if (handle != Handle{}) Traits::GiveBack(handle);
  }

  Handle m_handle{};
};

namespace host_owner_traits {

template <typename T>
struct Memory {
  using Handle = T*;
  static void GiveBack(T* block) { ASfree(const_cast<void*>(static_cast<const void*>(block))); }
};
struct Cabinet {
  using Handle = ASCab;
  static void GiveBack(ASCab cab) { ASCabDestroy(cab); }
};
struct Text {
  using Handle = ASText;
  static void GiveBack(ASText text) { ASTextDestroy(text); }
};
struct File {
  using Handle = ASFile;
  static void GiveBack(ASFile file) { static_cast<void>(ASFileClose(file)); }
};
struct Stream {
  using Handle = ASStm;
  static void GiveBack(ASStm stream) { ASStmClose(stream); }
};
struct PDE {
  using Handle = PDEObject;
  static void GiveBack(PDEObject object) { PDERelease(object); }
};
struct Page {
  using Handle = PDPage;
  static void GiveBack(PDPage page) { PDPageRelease(page); }
};
struct Document {
  using Handle = PDDoc;
  static void GiveBack(PDDoc doc) { PDDocClose(doc); }
};
struct DocumentReference {
  using Handle = PDDoc;
  static void GiveBack(PDDoc doc) { PDDocRelease(doc); }
};

}  // namespace host_owner_traits

// A block from ASmalloc (or a host call that returns one), freed with ASfree.
template <typename T = void>
using HostMemory = HostOwner<host_owner_traits::Memory<T>>;
using CabinetOwner = HostOwner<host_owner_traits::Cabinet>;  // ASCabDestroy
using HostTextOwner = HostOwner<host_owner_traits::Text>;    // ASTextDestroy
// ASFileClose; a caller that needs the close's error code calls ASFileClose(release()).
using FileOwner = HostOwner<host_owner_traits::File>;
using StreamOwner = HostOwner<host_owner_traits::Stream>;  // ASStmClose
// One reference to a page-content object of any kind (PDERelease).
using PDEOwner = HostOwner<host_owner_traits::PDE>;
using PageOwner = HostOwner<host_owner_traits::Page>;                            // PDPageRelease
using DocumentOwner = HostOwner<host_owner_traits::Document>;                    // PDDocClose
using DocumentReferenceOwner = HostOwner<host_owner_traits::DocumentReference>;  // PDDocRelease

// A new reference to an object that stays with its holder.
inline PDEOwner AcquirePDE(PDEObject object) {
  if (object != nullptr) PDEAcquire(object);
  return PDEOwner(object);
}

// A host path name with the file system that made it (null: the default one), released
// with ASFileSysReleasePath.
class PathNameOwner {
 public:
  PathNameOwner() = default;
  explicit PathNameOwner(ASPathName path, ASFileSys fileSys = nullptr) noexcept
      : m_path(path), m_fileSys(fileSys) {}
  ~PathNameOwner() { reset(); }
  PathNameOwner(const PathNameOwner&) = delete;
  PathNameOwner& operator=(const PathNameOwner&) = delete;
  PathNameOwner(PathNameOwner&& other) noexcept : m_path(other.m_path), m_fileSys(other.m_fileSys) {
    other.m_path = nullptr;
    other.m_fileSys = nullptr;
  }
  PathNameOwner& operator=(PathNameOwner&& other) noexcept {
    if (this != &other) {
      reset(other.m_path, other.m_fileSys);
      other.m_path = nullptr;
      other.m_fileSys = nullptr;
    }
    return *this;
  }

  ASPathName get() const noexcept { return m_path; }
  ASFileSys fileSys() const noexcept { return m_fileSys; }
  explicit operator bool() const noexcept { return m_path != nullptr; }
  ASPathName release() noexcept {
    const ASPathName path = m_path;
    m_path = nullptr;
    m_fileSys = nullptr;
    return path;
  }
  void reset(ASPathName path = nullptr, ASFileSys fileSys = nullptr) noexcept {
    if (m_path != nullptr) ASFileSysReleasePath(m_fileSys, m_path);
    m_path = path;
    m_fileSys = fileSys;
  }

 private:
  ASPathName m_path = nullptr;
  ASFileSys m_fileSys = nullptr;
};
