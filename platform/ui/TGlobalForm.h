// A module-wide reference to a global form that is made on its first use: the module declares it
// at load, the first caller that reaches it makes it (hidden, owned by the application), and the
// release forgets and frees it. Building a form's widgets costs more than the whole opening of the
// list window, so forms most sessions never show are not built ahead. A form that belongs to
// another window is declared with the function that makes it there.
#pragma once

#include "TForm.h"

#include <functional>
#include <type_traits>

template <class T> class TGlobalForm {
public:
    TGlobalForm() = default;
    TGlobalForm(const TGlobalForm&) = delete;
    TGlobalForm& operator=(const TGlobalForm&) = delete;

    // From now on the first use makes the form.
    void Declare() {
        m_make = nullptr;
        m_declared = true;
    }
    // From now on the first use makes the form with make, which gives it its owner.
    void Declare(std::function<T*()> make) {
        m_make = std::move(make);
        m_declared = true;
    }
    // Clears the reference, then frees the form if it was made; a later use finds none.
    void Release() {
        T* form = m_form;
        m_form = nullptr;
        m_declared = false;
        m_make = nullptr;
        delete form;
    }
    // A form made elsewhere (or none) takes the reference's place.
    TGlobalForm& operator=(T* form) {
        m_form = form;
        m_declared = false;
        m_make = nullptr;
        return *this;
    }

    // The form, made now if it was declared and not made yet; nullptr when none was declared.
    T* Get() {
        if (!m_form && m_declared) {
            if constexpr (std::is_default_constructible_v<T>) {
                if (!m_make) {
                    m_form = TForm::Create<T>();
                    m_form->hide();
                    Application()->Own(m_form);
                    return m_form;
                }
            }
            if (m_make)
                m_form = m_make();
        }
        return m_form;
    }
    // The form if it was made; asking makes nothing.
    T* Made() const { return m_form; }
    T* operator->() { return Get(); }
    operator T*() { return Get(); }
    // Whether a form is there or will be made on use; asking makes nothing.
    explicit operator bool() const { return m_form || m_declared; }
    bool operator!() const { return !bool(*this); }

private:
    T* m_form = nullptr;
    bool m_declared = false;
    std::function<T*()> m_make;
};
