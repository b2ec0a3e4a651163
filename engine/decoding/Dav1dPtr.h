// Owning handles for dav1d's decoder, its input data and its pictures, released by dav1d's own functions.
#pragma once

#include <dav1d/dav1d.h>

#include <memory>

namespace engine {

struct Dav1dContextClose {
    void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};
using Dav1dContextPtr = std::unique_ptr<Dav1dContext, Dav1dContextClose>;

// A struct dav1d fills in and references from, zeroed until then and unreferenced when it goes.
template <typename Value, void (*Unref)(Value*)>
class Dav1dOwned {
public:
    Dav1dOwned() = default;
    Dav1dOwned(const Dav1dOwned&) = delete;
    Dav1dOwned& operator=(const Dav1dOwned&) = delete;
    ~Dav1dOwned() { Unref(&value_); }

    Value* get() { return &value_; }
    Value* operator->() { return &value_; }
    // Hands the reference over to the caller, leaving this one empty.
    Value Release() {
        Value taken = value_;
        value_ = Value{};
        return taken;
    }

private:
    Value value_{};
};

using Dav1dDataOwned = Dav1dOwned<Dav1dData, dav1d_data_unref>;
using Dav1dPictureOwned = Dav1dOwned<Dav1dPicture, dav1d_picture_unref>;

}  // namespace engine
