// Marks where a view's content goes that this page does not draw yet.
export default function Placeholder({ name, text }: { name: string; text: string }) {
  return (
    <section className="placeholder" data-placeholder={name}>
      <p>{text}</p>
    </section>
  );
}
