#pragma once
// One reference to a host page-content object (an element, a content, a colour space, ...),
// given back with PDERelease on every path unless it is handed on with Take.

#include <host/HostCalls.h>
#include <host/PDETypes.h>

class PDEOwner {
 public:
  explicit PDEOwner(PDEObject object = nullptr) : object_(object) {}
  ~PDEOwner() {
    if (object_ != nullptr) PDERelease(object_);
  }
  PDEOwner(const PDEOwner&) = delete;
  PDEOwner& operator=(const PDEOwner&) = delete;
  PDEObject Get() const { return object_; }
  PDEObject Take() {
    PDEObject object = object_;
    object_ = nullptr;
    return object;
  }

 private:
  PDEObject object_;
};
