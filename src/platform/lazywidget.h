#pragma once
// A child control made the first time it is used. Controls that most windows never show (a note's
// in-place title and date editors) then cost no memory or start-up time in every window.
#include <functional>
#include <utility>

template <typename Widget> class LazyWidget {
public:
    explicit LazyWidget(std::function<Widget *()> make) : m_make(std::move(make)) {}

    Widget *get()
    {
        if (!m_widget)
            m_widget = m_make();
        return m_widget;
    }
    Widget *operator->() { return get(); }
    operator Widget *() { return get(); }
    // The control when it has been made, else null: for work that means nothing to a control that
    // has never been shown (hiding it, laying it out, comparing an event's receiver with it).
    Widget *made() const { return m_widget; }

private:
    std::function<Widget *()> m_make;
    Widget *m_widget = nullptr;
};
