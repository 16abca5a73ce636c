void quillControlsAnchor() {}
