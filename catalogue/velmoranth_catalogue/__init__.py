"""Velmoranth's catalogue service: the backend API the page talks to and the object storage
that serves signed preview and download links."""
