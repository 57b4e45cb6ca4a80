#pragma once
// Registers the UI toolkit's components with the template loader: Canvas, RectTransform,
// CanvasGroup, Image, Text, Shadow, Button, Slider, InputField, GridLayoutGroup.
void RegisterUiToolkitComponents();
